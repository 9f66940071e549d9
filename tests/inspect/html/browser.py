"""Headless Chromium driven by chromedriver, and PNG decoding, for the
viewer page tests and the viewer benchmark. Debian's chromium,
chromium-driver and python3-selenium (scripts/install-deps); no other
package and no network."""

import os
import shutil
import struct
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = os.environ.get("GLYPHKILN_CHROMIUM", "/usr/bin/chromium")
CHROMEDRIVER = os.environ.get("GLYPHKILN_CHROMEDRIVER", "/usr/bin/chromedriver")


class Browser:
    """One headless Chromium with a fresh profile in SCRATCH/chromium, which
    also takes what Chromium would write in the home folder (its crash
    report settings under XDG_CONFIG_HOME, GLib's settings cache and Mesa's
    shader cache under XDG_CACHE_HOME); removed on close. Its temporary
    folders stay in /tmp: the socket it makes in one needs a short path."""

    def __init__(self, scratch, width=1400, height=1000):
        self.scratch = os.path.join(os.path.abspath(scratch), "chromium")
        shutil.rmtree(self.scratch, ignore_errors=True)
        self.profile = os.path.join(self.scratch, "profile")
        folders = {"XDG_CONFIG_HOME": "config", "XDG_CACHE_HOME": "cache"}
        env = dict(os.environ)
        for variable, folder in folders.items():
            env[variable] = os.path.join(self.scratch, folder)
            os.makedirs(env[variable])
        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
                     "--disable-component-update", "--disable-sync", "--no-first-run",
                     "--disable-default-apps", "--disable-extensions", "--hide-scrollbars",
                     "--force-device-scale-factor=1", f"--window-size={width},{height}",
                     f"--user-data-dir={self.profile}"):
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        try:
            self.driver = webdriver.Chrome(service=Service(CHROMEDRIVER, env=env), options=options)
        except Exception:
            shutil.rmtree(self.scratch, ignore_errors=True)
            raise

    def close(self):
        try:
            self.driver.quit()
        finally:
            shutil.rmtree(self.scratch, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def open(self, path, timeout=60):
        """Opens a file and waits until the page says its atlas is drawn."""
        self.driver.get("file://" + os.path.abspath(path))
        from selenium.webdriver.support.ui import WebDriverWait
        WebDriverWait(self.driver, timeout).until(
            lambda d: d.execute_script("return document.documentElement.dataset.ready || ''") != "")
        return self.driver.execute_script("return document.documentElement.dataset.ready")

    def console(self):
        """The console entries since the last call."""
        return self.driver.get_log("browser")

    def canvas_pixels(self, element_id):
        """(width, height, RGBA bytes) of a canvas."""
        width, height, data = self.driver.execute_script(
            """const c = document.getElementById(arguments[0]);
               if (c.width === 0 || c.height === 0) return [c.width, c.height, ""];
               const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
               let s = "";
               for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
               return [c.width, c.height, btoa(s)];""", element_id)
        import base64
        return width, height, base64.b64decode(data)


def read_png(path):
    """(width, height, channels, pixel bytes) of a non-interlaced 8-bit PNG."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    if depth != 8 or interlace != 0:
        raise ValueError(f"{path}: only 8-bit non-interlaced PNGs are read here")
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray(stride * height)
    previous = bytearray(stride)
    pos = 0
    for row in range(height):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[row * stride:(row + 1) * stride] = line
        previous = line
    return width, height, channels, bytes(out)
