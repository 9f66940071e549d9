#!/usr/bin/python3
"""The viewer page of glyphkiln-inspect --html in headless Chromium.

    check_viewer.py CASE --glyphkiln PROGRAM --inspect INSPECTOR --work DIR

plain    an atlas of several sets (ovx and raw): the atlas canvas holds the
         image, a click, the arrow keys and the search box show the glyph's
         line as the glyph text file writes it, samples (several lines too)
         match --render pixel for pixel, missing characters are left out as
         --render leaves them out of layoutText's layout and marked, an empty
         sample draws nothing; no console error and no network address in
         the file.
         Saves a screenshot of the viewer (DIR/viewer.png).
hostile  set and image names holding markup, script and bytes that are not
         UTF-8 show as text, and nothing of them runs.
config   a page made with --config: samples with kerning and several lines
         match --render --config, the set list shows the line metrics; a
         character beyond Latin-1 is left out and its neighbours kern as
         neighbours.
"""

import argparse
import json
import os
import re
import shutil
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True  # no __pycache__ beside browser.py in the source tree
try:
    from browser import Browser, read_png
    from selenium.common.exceptions import NoAlertPresentException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select
except ImportError as e:
    sys.exit(f"{e}: scripts/install-deps installs chromium, chromium-driver and python3-selenium")

DEJAVU = "/usr/share/fonts/truetype/dejavu"
LIBERATION = "/usr/share/fonts/truetype/liberation"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


def run(*args, **kwargs):
    result = subprocess.run(args, capture_output=True, **kwargs)
    if result.returncode != 0:
        raise RuntimeError(f"{args} failed ({result.returncode}): {result.stdout!r} {result.stderr!r}")
    return result


def latin1(data):
    return data.decode("latin-1")


def no_network_address(page_path):
    with open(page_path, "rb") as f:
        page = f.read()
    found = re.findall(rb"[A-Za-z][A-Za-z0-9+.-]*://[^\s\"'<>]*", page)
    check(not found, f"{page_path} names network addresses: {found[:5]}")
    check(b"Content-Security-Policy" in page and b"default-src 'none'" in page,
          f"{page_path} has no Content-Security-Policy allowing nothing by default")
    return page


def console_errors(browser):
    # The tests' own repeated canvas readbacks earn a performance hint.
    return [e for e in browser.console() if e.get("level") in ("SEVERE", "ERROR", "WARNING")
            and "willReadFrequently" not in e.get("message", "")]


def text_of(browser, element_id):
    return browser.driver.find_element(By.ID, element_id).get_property("textContent")


def glyph_lines(glyph_text_path):
    """{set name: {character: line}} of a glyph text file, lines without CR LF."""
    with open(glyph_text_path, "rb") as f:
        lines = f.read().split(b"\r\n")
    table, current = {}, None
    for line in lines:
        if line.startswith(b"Font named: "):
            current = table.setdefault(latin1(line[12:]), {})
        elif line.startswith(b"[ ") and current is not None:
            current[line[2]] = latin1(line)
    return table


def click_atlas_pixel(browser, x, y):
    """A real click on atlas pixel (x, y) at zoom 1."""
    canvas = browser.driver.find_element(By.ID, "atlas")
    width = canvas.size["width"]
    height = canvas.size["height"]
    # Offsets count from the element's centre.
    ActionChains(browser.driver).move_to_element_with_offset(
        canvas, int(x - width / 2) + 0, int(y - height / 2) + 0).click().perform()


def code_ranges(codes):
    """Codes as the set list writes them: "32–33, 97, 101–102"."""
    codes, parts, i = sorted(codes), [], 0
    while i < len(codes):
        j = i
        while j + 1 < len(codes) and codes[j + 1] == codes[j] + 1:
            j += 1
        parts.append(str(codes[i]) if i == j else f"{codes[i]}–{codes[j]}")
        i = j + 1
    return ", ".join(parts)


def check_codes_column(browser, label, json_table):
    """Each set's codes as ranges, side by side and wrapping: a sparse set's
    row stays a few lines high."""
    rows = browser.driver.execute_script(
        """return [...document.querySelectorAll('#sets tbody tr')].map(r => {
               const c = r.cells[2], spans = [...c.querySelectorAll('span')];
               return [c.textContent, spans.length, new Set(spans.map(s => s.offsetTop)).size,
                       r.getBoundingClientRect().height, parseFloat(getComputedStyle(c.firstElementChild || c).lineHeight)];
           })""")
    check(len(rows) == len(json_table["sets"]), f"{label}: the set list has {len(rows)} rows")
    for (text, ranges, lines, row_height, line_height), s in zip(rows, json_table["sets"]):
        expected = code_ranges([g["code"] for g in s["glyphs"]])
        check(text == expected, f"{label}: {s['name']}: the codes show as {text!r}, not {expected!r}")
        check(ranges < 3 or lines < ranges, f"{label}: {s['name']}: {ranges} ranges on {lines} lines")
        check(row_height <= 4 * line_height + 8, f"{label}: {s['name']}: its row is {row_height} pixels high")


def stage_box(browser):
    """[atlas width, height] on screen, and [width, height] of the viewport."""
    return browser.driver.execute_script(
        """const s = document.getElementById('stage').getBoundingClientRect();
           const v = document.getElementById('viewport').getBoundingClientRect();
           return [s.width, s.height, v.width, v.height];""")


def check_reduced_zoom(browser, label, width, height, grey, glyph, glyph_line):
    """Below 1x: the atlas shown from a scaled-down copy, clicks still on
    their glyph; 1 goes back to 1x. Starts and ends at 1x."""
    d = browser.driver
    viewport = d.find_element(By.ID, "viewport")
    for key, level, zoom in (("-", "0.5x", 0.5), ("-", "0.25x", 0.25), ("+", "0.5x", 0.5)):
        viewport.send_keys(key)
        check(text_of(browser, "zoom-level") == level, f"{label}: {key} shows {text_of(browser, 'zoom-level')}, not {level}")
    w, h, _, _ = stage_box(browser)
    check(abs(w - width * 0.5) < 1 and abs(h - height * 0.5) < 1, f"{label}: at 0.5x the atlas is {w}x{h} on screen")
    # Every pixel of the copy is the mean of four: no brighter than the
    # brightest atlas pixel, and ink shows.
    rw, rh, rgba = browser.canvas_pixels("reduced")
    check((rw, rh) == (round(width * 0.5), round(height * 0.5)), f"{label}: the copy at 0.5x is {rw}x{rh}")
    check(0 < max(rgba[0::4], default=0) <= max(grey), f"{label}: the copy at 0.5x shows no ink")
    d.execute_script("arguments[0].scrollLeft = 0; arguments[0].scrollTop = 0;", viewport)
    stage = d.find_element(By.ID, "stage")
    ActionChains(d).move_to_element_with_offset(
        stage, int((glyph["x"] + glyph["width"] / 2) * 0.5 - w / 2),
        int((glyph["y"] + glyph["height"] / 2) * 0.5 - h / 2)).click().perform()
    shown = text_of(browser, "glyph")
    check(shown.endswith(glyph_line), f"{label}: a click on j at 0.5x shows {shown!r}")
    viewport.send_keys("1")
    check(text_of(browser, "zoom-level") == "1x", f"{label}: 1 did not go back to 1x")
    check(not d.find_element(By.ID, "reduced").is_displayed(), f"{label}: the scaled-down copy shows at 1x")


def check_fit(browser, label, width, height):
    """Fit: the whole atlas in the viewport at the largest zoom that shows it
    (a whole one from 1x up), again after the window changes size; the next
    step in is the zoom step above. Ends at 1x with the window as it was."""
    d = browser.driver
    size = d.get_window_size()

    def resize(w, h):
        d.set_window_size(w, h)
        # The page hears of the new size with the next frame.
        d.execute_script("return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(done)))")

    def fitted(when):
        w, h, vw, vh = stage_box(browser)
        zoom = float(text_of(browser, "zoom-level").rstrip("x"))
        larger = zoom * 1.01 if zoom < 1 else zoom + 1
        check(w <= vw + 0.5 and h <= vh + 0.5 and (width * larger > vw or height * larger > vh),
              f"{label}, {when}: fitted at {zoom}x, {w}x{h} in a {vw}x{vh} viewport")
        check(abs(w - width * zoom) < 1, f"{label}, {when}: at {zoom}x the atlas is {w} wide")
        return zoom

    # A window narrower than the atlas, then one wider.
    resize(540, 320)
    d.find_element(By.ID, "zoom-fit").click()
    small = fitted("a small window")
    check(small < 1, f"{label}: fitting a {width}-wide atlas to a small window gives {small}x")
    resize(size["width"], size["height"])
    large = fitted("the window made larger")
    check(large >= 1 and large == int(large), f"{label}: fitted to a large window at {large}x")
    resize(540, 320)
    small = fitted("the window made small again")
    d.find_element(By.ID, "viewport").send_keys("+")
    steps = [0.125, 0.25, 0.5, 1]
    after = float(text_of(browser, "zoom-level").rstrip("x"))
    check(after == next(z for z in steps if z > small), f"{label}: + from the fit at {small}x went to {after}x")
    resize(size["width"], size["height"])
    d.find_element(By.ID, "viewport").send_keys("0")
    check(fitted("0") == large, f"{label}: 0 did not fit the atlas to the window")
    d.find_element(By.ID, "viewport").send_keys("1")
    check(text_of(browser, "zoom-level") == "1x", f"{label}: 1 did not go back to 1x")


def type_sample(browser, text):
    box = browser.driver.find_element(By.ID, "sample")
    box.send_keys(Keys.CONTROL, "a")
    box.send_keys(Keys.DELETE)
    if text:
        box.send_keys(text)


MARK = (0xff, 0x30, 0x30)  # the red of the lines that mark characters left out


def grey_of_preview(browser, marks_allowed=False):
    """#preview as grey bytes, a marked pixel as None; grey None when a pixel
    is neither opaque grey nor (with `marks_allowed`) the marks' red."""
    width, height, rgba = browser.canvas_pixels("preview")
    grey = [0] * (width * height)
    for i in range(width * height):
        r, g, b, a = rgba[4 * i:4 * i + 4]
        if marks_allowed and a == 255 and (r, g, b) == MARK:
            grey[i] = None
        elif a != 255 or r != g or g != b:
            return width, height, None
        else:
            grey[i] = r
    return width, height, grey if marks_allowed else bytes(grey)


def compare_sample(browser, inspect, descriptor, set_name, text, png, extra=(), rendered=None):
    """Types `text` (str) in set `set_name` and compares #preview with
    --render's PNG of `rendered` (`text` when None; its code points are the
    bytes): the characters of `text` the set lacks are left out of the
    layout, so that `rendered` is `text` without them, and only the red
    lines marking them may differ."""
    rendered = text if rendered is None else rendered
    run(inspect, descriptor, *extra, "--render", rendered.encode("latin-1"), "--set", set_name.encode("latin-1"),
        "--png", png)
    width, height, channels, expected = read_png(png)
    Select(browser.driver.find_element(By.ID, "set")).select_by_value(set_name)
    type_sample(browser, text.replace("\n", "\\n"))
    marked = rendered != text
    got_w, got_h, grey = grey_of_preview(browser, marks_allowed=marked)
    label = f"sample {text!r} in {set_name}"
    if not check((got_w, got_h) == (width, height), f"{label}: preview {got_w}x{got_h}, --render {width}x{height}"):
        return
    if not check(grey is not None, f"{label}: the preview has pixels that are not opaque grey or the marks' red"):
        return
    differ = sum(1 for a, b in zip(grey, expected) if a is not None and a != b)
    check(differ == 0 and channels == 1, f"{label}: {differ} of {width * height} pixels differ from --render")
    note = browser.driver.find_element(By.ID, "sample-note")
    check(("missing" in note.get_attribute("class")) == marked,
          f"{label}: characters {'not ' if marked else ''}reported missing: {note.get_property('textContent')!r}")
    if marked:
        check(any(p is None for p in grey), f"{label}: the characters left out are not marked")


def make_atlas(glyphkiln, config_path, raw=False):
    args = [glyphkiln, os.path.basename(config_path), "2"] + (["raw"] if raw else [])
    run(*args, cwd=os.path.dirname(config_path))


def case_plain(args):
    work = args.work
    config = os.path.join(work, "atlas.txt")
    italic = f"{LIBERATION}/LiberationSerif-Italic.ttf"
    for font in (f"{DEJAVU}/DejaVuSans.ttf", italic):
        if not os.path.exists(font):
            sys.exit(f"{font} is missing: scripts/install-deps installs the fonts")
    with open(config, "wb") as f:
        # Italic f, j and y reach over their neighbours: ink overlaps ink,
        # and a line can start left of the pen. Latin-1 bytes in a set.
        f.write(f"{DEJAVU}/DejaVuSans.ttf 16\n".encode())
        f.write(f"{italic} 40 Tofu fjord, jiffy\n".encode())
        f.write(f"{DEJAVU}/DejaVuSerif.ttf 20 ".encode() + b"caf\xe9 na\xefve!\n")
    make_atlas(args.glyphkiln, config)
    make_atlas(args.glyphkiln, config, raw=True)
    table = glyph_lines(os.path.join(work, "atlasAscii.txt"))
    sans, italic_set, serif = "DejaVu SansBook16", "Liberation SerifItalic40", "DejaVu SerifBook20"
    check(set(table) == {sans, italic_set, serif}, f"unexpected sets {sorted(table)}")

    with Browser(work) as browser:
        for descriptor in ("atlas.ovx", "atlasAscii.txt"):
            descriptor = os.path.join(work, descriptor)
            page = descriptor + ".html"
            run(args.inspect, descriptor, "--html", page)
            no_network_address(page)
            check(browser.open(page) == "true", f"{page} did not finish drawing the atlas")
            label = os.path.basename(page)

            # The atlas canvas holds the image, one canvas pixel a pixel.
            png = os.path.join(work, "atlas.png")
            run(args.inspect, descriptor, "--png", png)
            width, height, _, expected = read_png(png)
            w, h, rgba = browser.canvas_pixels("atlas")
            check((w, h) == (width, height), f"{label}: #atlas is {w}x{h}, the atlas {width}x{height}")
            check(rgba[0::4] == expected and rgba[1::4] == expected and rgba[2::4] == expected
                  and rgba[3::4] == b"\xff" * (w * h), f"{label}: #atlas does not hold the atlas's pixels")

            options = [o.get_attribute("value") for o in
                       browser.driver.find_elements(By.CSS_SELECTOR, "select#set option")]
            check(options == [sans, serif, italic_set], f"{label}: #set offers {options}")

            # A click on a glyph shows its set and its line.
            json_table = json.loads(run(args.inspect, descriptor, "--json").stdout)
            check_codes_column(browser, label, json_table)
            glyph = next(g for s in json_table["sets"] if s["name"] == italic_set
                         for g in s["glyphs"] if g["code"] == ord("j"))
            click_atlas_pixel(browser, glyph["x"] + glyph["width"] // 2, glyph["y"] + glyph["height"] // 2)
            shown = text_of(browser, "glyph")
            check(shown == f"Font named: {italic_set}\n" + table[italic_set][ord("j")],
                  f"{label}: a click on j shows {shown!r}")
            # The arrow keys: right is the next glyph of the table.
            italic_codes = [g["code"] for s in json_table["sets"] if s["name"] == italic_set for g in s["glyphs"]]
            following = italic_codes[italic_codes.index(ord("j")) + 1]
            browser.driver.find_element(By.ID, "viewport").send_keys(Keys.ARROW_RIGHT)
            shown = text_of(browser, "glyph")
            check(shown.endswith(table[italic_set][following]),
                  f"{label}: after the right arrow {shown!r}, not the next glyph {chr(following)!r}")
            # Down goes to a glyph below the one selected.
            box = r"xy\((\d+),(\d+)\) wh\((\d+),(\d+)\)"
            above = re.search(box, text_of(browser, "glyph"))
            browser.driver.find_element(By.ID, "viewport").send_keys(Keys.ARROW_DOWN)
            below = re.search(box, text_of(browser, "glyph"))
            check(below and int(below.group(2)) >= int(above.group(2)) + int(above.group(4)),
                  f"{label}: after the down arrow {text_of(browser, 'glyph')!r}, not a glyph below {above.group(0)}")
            # The search box finds a Latin-1 character in the chosen set.
            Select(browser.driver.find_element(By.ID, "set")).select_by_value(serif)
            browser.driver.find_element(By.ID, "find").send_keys("\u00e9")
            shown = text_of(browser, "glyph")
            check(shown == f"Font named: {serif}\n" + table[serif][0xE9], f"{label}: searching é shows {shown!r}")

            # Zoom keeps one canvas pixel per atlas pixel.
            browser.driver.find_element(By.ID, "zoom-in").click()
            check(text_of(browser, "zoom-level") == "2x", f"{label}: the zoom button did not zoom")
            canvas = browser.driver.find_element(By.ID, "atlas")
            check(canvas.size["width"] == 2 * width and canvas.get_property("width") == width,
                  f"{label}: at 2x the canvas shows {canvas.size} for {canvas.get_property('width')} pixels")
            browser.driver.find_element(By.ID, "zoom-out").click()
            # Keys and the wheel zoom too.
            viewport = browser.driver.find_element(By.ID, "viewport")
            viewport.send_keys("+")
            check(text_of(browser, "zoom-level") == "2x", f"{label}: + did not zoom in")
            viewport.send_keys("-")
            check(text_of(browser, "zoom-level") == "1x", f"{label}: - did not zoom out")
            ActionChains(browser.driver).scroll_from_origin(ScrollOrigin.from_element(viewport), 0, -120).perform()
            check(text_of(browser, "zoom-level") == "2x", f"{label}: the wheel did not zoom in")
            ActionChains(browser.driver).scroll_from_origin(ScrollOrigin.from_element(viewport), 0, 120).perform()
            check(text_of(browser, "zoom-level") == "1x", f"{label}: the wheel did not zoom out")
            check_reduced_zoom(browser, label, width, height, expected, glyph, table[italic_set][ord("j")])
            check_fit(browser, label, width, height)

            # Rectangles and padding are drawn over the atlas on request;
            # the light background leaves the canvas's pixels as they are.
            d = browser.driver
            painted = """return new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => {
                const c = document.getElementById('overlay');
                if (c.hidden || !c.width) return done(0);
                const p = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
                let n = 0;
                for (let i = 3; i < p.length; i += 4) n += p[i] > 0;
                done(n);
            })));"""
            check(d.execute_script(painted) == 0, f"{label}: the overlay shows before it is asked for")
            d.find_element(By.ID, "outlines").click()
            outlined = d.execute_script(painted)
            d.find_element(By.ID, "padding").click()
            padded = d.execute_script(painted)
            check(0 < outlined < padded, f"{label}: overlay pixels: {outlined} outlined, {padded} with the padding")
            d.find_element(By.ID, "outlines").click()
            d.find_element(By.ID, "padding").click()
            check(d.execute_script(painted) == 0, f"{label}: the overlay stays after both are turned off")
            d.find_element(By.ID, "light").click()
            check("light" in d.find_element(By.TAG_NAME, "body").get_attribute("class"),
                  f"{label}: the light background did not switch")
            check(browser.canvas_pixels("atlas")[2][0::4] == expected, f"{label}: the light background changed #atlas")
            d.find_element(By.ID, "light").click()

            # Samples, pixel for pixel against --render: several lines a
            # line height apart (the set's ink height without --config), and
            # characters the set lacks left out as layoutText leaves them out.
            samples = [(sans, "Hello, World!", None), (italic_set, "fjord, jiffy", None), (italic_set, "j", None),
                       (serif, "caf\u00e9 na\u00efve!", None), (sans, "|~{}", None),
                       (sans, "Hello,\nWorld!\n", None), (italic_set, "\nfj\n\njiffy", None),
                       (serif, "caf\u00e9 \u20ac na\u00efve", "caf\u00e9  na\u00efve"),
                       (italic_set, "fj\u0151ord\nZj", "fjord\nj")]
            for i, (set_name, text, rendered) in enumerate(samples):
                compare_sample(browser, args.inspect, descriptor, set_name, text,
                               os.path.join(work, f"render{i}.png"), rendered=rendered)

            # Characters the set lacks are marked and named; nothing fails.
            Select(browser.driver.find_element(By.ID, "set")).select_by_value(serif)
            type_sample(browser, "caf\u00e9 \u20ac Z")
            note = text_of(browser, "sample-note")
            check("\u20ac" in note and "Z" in note, f"{label}: the note on missing characters says {note!r}")
            _, _, rgba = browser.canvas_pixels("preview")
            check(any(rgba[i] != rgba[i + 1] for i in range(0, len(rgba), 4)),
                  f"{label}: missing characters are not marked in colour")
            # An empty sample draws nothing.
            type_sample(browser, "")
            w, h, _ = browser.canvas_pixels("preview")
            check((w, h) == (0, 0), f"{label}: an empty sample leaves a {w}x{h} preview")

            errors = console_errors(browser)
            check(not errors, f"{label}: console messages {errors}")

        # The screenshot of the README: outlines, a selection and a sample.
        browser.driver.set_window_size(1280, 720)
        browser.open(os.path.join(work, "atlas.ovx.html"))
        browser.driver.find_element(By.ID, "outlines").click()
        browser.driver.find_element(By.ID, "zoom-in").click()
        browser.driver.find_element(By.ID, "zoom-in").click()
        Select(browser.driver.find_element(By.ID, "set")).select_by_value(italic_set)
        browser.driver.find_element(By.ID, "find").send_keys("j")
        type_sample(browser, "fjord, jiffy")
        browser.driver.find_element(By.ID, "viewport").click()
        browser.driver.save_screenshot(os.path.join(work, "viewer.png"))


def put_name(name):
    return name + b"\0" * (128 - len(name))


def write_hostile_atlas(work, set_names, image_name):
    """An ovx pair written byte by byte: 2x2 glyph 'A' in each set."""
    header = lambda kind: b"Glyphkiln atlas v1\0\0" + struct.pack("<HHI", 1, 0, kind)
    width, height = 4 * len(set_names), 4
    pixels = bytearray(width * height)
    descriptor = header(17) + put_name(image_name) + bytes([len(set_names)])
    for i, name in enumerate(set_names):
        for r in range(2):
            for c in range(2):
                pixels[r * width + 4 * i + c] = 255
        descriptor += put_name(name) + bytes([1])
        descriptor += struct.pack("<BHHHHhhH", ord("A"), 4 * i, 0, 2, 2, 0, 2, 3)
    with open(os.path.join(work, "hostile.ovx"), "wb") as f:
        f.write(descriptor)
    with open(os.path.join(work, "hostileAtlas.ovx"), "wb") as f:
        f.write(header(1) + struct.pack("<II", width, height) + bytes(pixels))


def case_hostile(args):
    work = args.work
    set_names = [b"</script><img src=x onerror=alert(1)>",
                 b"\"quoted\" 'single' & <b>bold</b> <!--<script>alert(2)//",
                 b"bad UTF-8 \xc3\x28 \xff\xfe \x85 \xe2\x80\xa8 end"]
    image_name = b"x\" onload=\"alert(3)\" '<svg onload=alert(4)>.ovx"
    write_hostile_atlas(work, set_names, image_name)
    descriptor = os.path.join(work, "hostile.ovx")
    page_path = os.path.join(work, "hostile.html")
    run(args.inspect, descriptor, "--image", os.path.join(work, "hostileAtlas.ovx"), "--html", page_path)
    page = no_network_address(page_path)
    for raw in set_names + [image_name]:
        check(raw not in page, f"the page holds the name {raw!r} as it is")
    check(re.findall(rb"<script", page, re.I) == [b"<script"] * 3, "the page holds other script tags than its own")

    with Browser(work) as browser:
        check(browser.open(page_path) == "true", "the hostile page did not finish drawing the atlas")
        try:
            alert = browser.driver.switch_to.alert
            check(False, f"an alert ran: {alert.text!r}")
            alert.dismiss()
        except NoAlertPresentException:
            pass
        d = browser.driver
        counts = d.execute_script(
            """return [document.querySelectorAll('img, svg, b, iframe, object, embed').length,
                       document.scripts.length,
                       [...document.querySelectorAll('*')].filter(e => [...e.attributes].some(a => a.name.startsWith('on'))).length]""")
        check(counts == [0, 3, 0], f"the names made elements: [markup elements, scripts, handlers] = {counts}")
        options = [o.get_attribute("value") for o in d.find_elements(By.CSS_SELECTOR, "select#set option")]
        expected = [latin1(n) for n in set_names]
        check(options == expected, f"#set offers {options!r}, not {expected!r}")
        rows = d.execute_script("return [...document.querySelectorAll('#sets tbody tr')].map(r => r.cells[0].textContent)")
        check(rows == expected, f"the set list shows {rows!r}")
        check(latin1(image_name) in text_of(browser, "atlas-name"),
              f"the image name shows as {text_of(browser, 'atlas-name')!r}")
        click_atlas_pixel(browser, 1, 1)
        shown = text_of(browser, "glyph")
        check(shown == "Font named: " + expected[0] + "\n[ A ] xy(0,0) wh(2,2) left(0) top(2) advance(3)",
              f"a click on the first glyph shows {shown!r}")
        Select(d.find_element(By.ID, "set")).select_by_value(expected[2])
        type_sample(browser, "A")
        width, height, grey = grey_of_preview(browser)
        check((width, height, grey) == (3, 2, b"\xff\xff\0\xff\xff\0"), f"the sample A is {width}x{height} {grey!r}")
        errors = console_errors(browser)
        check(not errors, f"console messages {errors}")


def case_config(args):
    work = args.work
    config = os.path.join(work, "kerned.txt")
    italic = f"{LIBERATION}/LiberationSerif-Italic.ttf"
    with open(config, "wb") as f:
        # DejaVu Sans kerns A, V, W, Y and T; DEL (0x7F) is a character it
        # has no glyph for, so the set lists one missing character.
        f.write(f"{DEJAVU}/DejaVuSans.ttf 24 AVATAR WAY To,SU\x7f\n".encode())
        f.write(f"{italic} 40 Tofu fjord, jiffy\n".encode())
    make_atlas(args.glyphkiln, config)
    descriptor = os.path.join(work, "kerned.ovx")
    page = os.path.join(work, "kerned.html")
    run(args.inspect, descriptor, "--config", config, "--html", page)
    no_network_address(page)
    facts = json.loads(run(args.inspect, descriptor, "--config", config, "--json").stdout)
    sans, italic_set = "DejaVu SansBook24", "Liberation SerifItalic40"
    check([s["name"] for s in facts["sets"]] == [sans, italic_set], f"unexpected sets {facts['sets']}")

    with Browser(work) as browser:
        check(browser.open(page) == "true", "the page made with --config did not finish drawing the atlas")
        d = browser.driver
        # With the fonts' four columns more, the codes still lie side by side.
        check_codes_column(browser, "kerned.html", facts)
        # The set list: line metrics and missing characters per set.
        rows = d.execute_script("return [...document.querySelectorAll('#sets tbody tr')]"
                                ".map(r => [...r.cells].slice(4).map(c => c.textContent))")
        for row, s in zip(rows, facts["sets"]):
            m = s["metrics"]
            missing = " ".join(f"U+{c:04X}" if c < 32 or 127 <= c <= 160 else chr(c) for c in s["missing"]) or "none"
            check(row == [str(m["ascender"]), str(m["descender"]), str(m["lineHeight"]), missing],
                  f"{s['name']}: the set list shows {row}, the fonts say {m} missing {s['missing']}")
        check(facts["sets"][0]["missing"] == [127], f"DEL is not missing: {facts['sets'][0]['missing']}")

        # The selected glyph's kerning against its set: A before V, V before A.
        Select(d.find_element(By.ID, "set")).select_by_value(sans)
        d.find_element(By.ID, "find").send_keys("A")
        pairs = {(k["first"], k["second"]): k["amount"] for k in facts["sets"][0]["kerning"]}
        kerning = text_of(browser, "kerning")
        after = ", ".join(f"{chr(b)} {a}" for (f, b), a in sorted(pairs.items()) if f == ord("A"))
        before = ", ".join(f"{chr(f)} {a}" for (f, b), a in sorted(pairs.items(), key=lambda p: (p[0][0], p[0][1]))
                           if b == ord("A"))
        check(after and f"A then: {after}" in kerning and f"then A: {before}" in kerning,
              f"the kerning of A shows {kerning!r}, the font {pairs}")

        # Samples with kerning and several lines, against --render --config.
        samples = [(sans, "AVATAR WAY", None), (sans, "To\nWAY,\nAT", None), (italic_set, "fjord,\njiffy", None),
                   (sans, "\nYAW", None), (italic_set, "f", None),
                   # Left out, so that V and A kern as neighbours.
                   (sans, "AV\u016fAT\nT\u00e9o", "AVAT\nTo")]
        for i, (set_name, text, rendered) in enumerate(samples):
            compare_sample(browser, args.inspect, descriptor, set_name, text, os.path.join(work, f"render{i}.png"),
                           extra=("--config", config), rendered=rendered)
        errors = console_errors(browser)
        check(not errors, f"console messages {errors}")

        # A character the set can not hold is left out and kerns with
        # nothing: its neighbours kern as neighbours. u with ring (U+016F)
        # between S or T and o: a key of first * 256 + second would give
        # S-\u016f the pair T-o (which the font kerns) and T-\u016f the pair
        # U-o (which it does not: a copy of the page is given one). Its mark
        # stands where it was left out: after the first's advance, no kerning.
        with_uo = os.path.join(work, "kerned-uo.html")
        add_kerning_pair(page, with_uo, 0, (ord("U"), ord("o"), -9))
        glyphs = {g["code"]: g for g in facts["sets"][0]["glyphs"]}
        check(pairs.get((ord("T"), ord("o"))), f"DejaVu Sans does not kern T-o: {pairs}")
        for page_path, text in ((page, "S\u016fo"), (with_uo, "T\u016fo")):
            check(browser.open(page_path) == "true", f"{page_path} did not finish drawing the atlas")
            compare_sample(browser, args.inspect, descriptor, sans, text, os.path.join(work, "render-uo.png"),
                           extra=("--config", config), rendered=text.replace("\u016f", ""))
            first = glyphs[ord(text[0])]
            expected = first["advance"] - min(0, first["left"])
            column = first_red_column(browser)
            check(column == expected, f"{os.path.basename(page_path)}: the mark of \u016f after {text[0]} is at "
                                      f"column {column}, not {expected} (the advance, no kerning)")
            check("\u016f" in text_of(browser, "sample-note"), f"{text!r}: \u016f is not named missing")
        errors = console_errors(browser)
        check(not errors, f"console messages {errors}")


def add_kerning_pair(page_path, out_path, set_index, pair):
    """A copy of a page whose set `set_index` also kerns `pair` (first,
    second, amount): the data block is JSON, outside the page's hashes."""
    with open(page_path, "rb") as f:
        page = f.read()
    start_tag = b'<script type="application/json" id="atlas-data">'
    start = page.index(start_tag) + len(start_tag)
    end = page.index(b"</script>", start)
    data = json.loads(page[start:end])
    data["sets"][set_index]["facts"]["kerning"].extend(pair)
    with open(out_path, "wb") as f:
        f.write(page[:start] + json.dumps(data).replace("<", "\\u003c").encode("ascii") + page[end:])


def first_red_column(browser):
    """The leftmost column of #preview holding a pixel that is not grey
    (the mark of a character left out), or None."""
    width, height, rgba = browser.canvas_pixels("preview")
    columns = [i % width for i in range(width * height) if rgba[4 * i] != rgba[4 * i + 1]]
    return min(columns) if columns else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["plain", "hostile", "config"])
    parser.add_argument("--glyphkiln", required=True)
    parser.add_argument("--inspect", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    args.work = os.path.abspath(os.path.join(args.work, args.case))
    args.glyphkiln, args.inspect = os.path.abspath(args.glyphkiln), os.path.abspath(args.inspect)
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    {"plain": case_plain, "hostile": case_hostile, "config": case_config}[args.case](args)
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
