// The Glyphkiln atlas viewer. Everything it shows from the atlas comes from
// the two data blocks of the page (JSON and the compressed pixels) and goes
// into the page as text (textContent, option labels), never as markup.
"use strict";

(function () {
  // The zoom steps; "fit" may also pick a zoom between them, or below the
  // first for an atlas more than eight times the window's size.
  const ZOOMS = [0.125, 0.25, 0.5, 1, 2, 3, 4, 6, 8, 12, 16];
  const MAX_ZOOM = ZOOMS[ZOOMS.length - 1];
  const CELL = 64;  // atlas pixels a side of one cell of the hit-test grid
  const MAX_PREVIEW_PIXELS = 1 << 26;

  const byId = (id) => document.getElementById(id);
  const el = {
    name: byId("atlas-name"), size: byId("atlas-size"),
    zoomIn: byId("zoom-in"), zoomOut: byId("zoom-out"), zoomLevel: byId("zoom-level"), zoomFit: byId("zoom-fit"),
    light: byId("light"), outlines: byId("outlines"), padding: byId("padding"),
    viewport: byId("viewport"), stage: byId("stage"), atlas: byId("atlas"), reduced: byId("reduced"),
    overlay: byId("overlay"),
    hover: byId("hover"), selection: byId("selection"),
    glyph: byId("glyph"), glyphFacts: byId("glyph-facts"), kerning: byId("kerning"),
    set: byId("set"), sample: byId("sample"), find: byId("find"), note: byId("sample-note"),
    preview: byId("preview"), previewBox: byId("preview-box"), sets: byId("sets"),
  };

  const data = JSON.parse(byId("atlas-data").textContent);
  const W = data.width, H = data.height;

  // ---- The glyph table -------------------------------------------------

  function setColour(index) {
    // Hues a golden angle apart, as the inspector's --boxes picture.
    return "hsl(" + ((index * 137.508) % 360).toFixed(1) + ", 100%, " + (index % 2 ? "45%" : "55%") + ")";
  }

  const glyphs = [];  // every glyph of every set, in table order
  const sets = data.sets.map(function (s, index) {
    const set = { index: index, name: s.name, glyphs: [], byCode: new Array(256).fill(null),
                  colour: setColour(index), facts: null, maxTop: 1, inkAbove: 0, inkBelow: 0 };
    const g = s.glyphs;
    for (let i = 0; i + 7 < g.length; i += 8) {
      const glyph = { set: set, order: glyphs.length, code: g[i], x: g[i + 1], y: g[i + 2], w: g[i + 3],
                      h: g[i + 4], left: g[i + 5], top: g[i + 6], advance: g[i + 7] };
      glyph.inked = glyph.w > 0 && glyph.h > 0;
      set.glyphs.push(glyph);
      glyphs.push(glyph);
      if (set.byCode[glyph.code] === null) set.byCode[glyph.code] = glyph;
      if (glyph.inked) {
        set.maxTop = Math.max(set.maxTop, glyph.top);
        set.inkAbove = Math.max(set.inkAbove, glyph.top);
        set.inkBelow = Math.max(set.inkBelow, glyph.h - glyph.top);
      }
    }
    if (s.facts) {
      // first code -> (second code -> amount); the first of two equal pairs counts
      const kerning = new Map();
      for (let i = 0; i + 2 < s.facts.kerning.length; i += 3) {
        const first = s.facts.kerning[i], second = s.facts.kerning[i + 1];
        if (!kerning.has(first)) kerning.set(first, new Map());
        if (!kerning.get(first).has(second)) kerning.get(first).set(second, s.facts.kerning[i + 2]);
      }
      set.facts = { ascender: s.facts.metrics[0], descender: s.facts.metrics[1],
                    lineHeight: s.facts.metrics[2], kerning: kerning, missing: s.facts.missing };
    }
    return set;
  });
  const withFacts = sets.length > 0 && sets.every((s) => s.facts !== null);

  // The kerning between two characters of a set; 0 unless the set holds
  // both (a character beyond Latin-1 never has a glyph).
  function kerningBetween(set, first, second) {
    if (!set.facts || !set.byCode[first] || !set.byCode[second]) return 0;
    const after = set.facts.kerning.get(first);
    return (after && after.get(second)) || 0;
  }

  // Glyphs by position: each grid cell lists the glyphs whose rectangle
  // reaches into it, so a pointer finds its glyph among a few.
  const gridColumns = Math.max(1, Math.ceil(W / CELL)), gridRows = Math.max(1, Math.ceil(H / CELL));
  const grid = new Array(gridColumns * gridRows);
  for (const glyph of glyphs) {
    if (!glyph.inked) continue;
    for (let r = Math.floor(glyph.y / CELL); r <= Math.floor((glyph.y + glyph.h - 1) / CELL); ++r) {
      for (let c = Math.floor(glyph.x / CELL); c <= Math.floor((glyph.x + glyph.w - 1) / CELL); ++c) {
        const k = r * gridColumns + c;
        (grid[k] || (grid[k] = [])).push(glyph);
      }
    }
  }

  function glyphAt(x, y) {
    if (x < 0 || y < 0 || x >= W || y >= H) return null;
    const cell = grid[Math.floor(y / CELL) * gridColumns + Math.floor(x / CELL)];
    if (!cell) return null;
    for (const g of cell) {
      if (x >= g.x && x < g.x + g.w && y >= g.y && y < g.y + g.h) return g;
    }
    return null;
  }

  // ---- Text of a glyph ---------------------------------------------------

  function hex(code, digits) {
    return code.toString(16).toUpperCase().padStart(digits, "0");
  }

  // A character as it can be read: controls and blanks by their code.
  function shownCharacter(code) {
    if (code < 0x20 || (code >= 0x7f && code <= 0xa0) || code === 0xad) return "U+" + hex(code, 4);
    return String.fromCodePoint(code);
  }

  // The glyph's line exactly as the glyph text file writes it (without
  // the CR LF), the character being its byte read as Latin-1.
  function glyphLine(g) {
    return "[ " + String.fromCharCode(g.code) + " ] xy(" + g.x + "," + g.y + ") wh(" + g.w + "," + g.h +
           ") left(" + g.left + ") top(" + g.top + ") advance(" + g.advance + ")";
  }

  // ---- Drawing the atlas -------------------------------------------------

  let zoom = 1;
  let fitting = false;  // the zoom follows the window's size ("fit")
  let hovered = null, selected = null;

  el.atlas.width = W;
  el.atlas.height = H;
  el.name.textContent = data.descriptor + "  (" + data.format + ", image " + data.image + ")";
  el.size.textContent = W + "\u00d7" + H + " pixels, " + glyphs.length + " glyphs in " + sets.length +
                        " sets, padding " + data.padding;
  document.title = data.descriptor + " \u2013 Glyphkiln atlas";

  async function decodePixels() {
    const text = byId("atlas-pixels").textContent.trim();
    const binary = atob(text);
    const packed = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) packed[i] = binary.charCodeAt(i);
    const stream = new Blob([packed]).stream().pipeThrough(new DecompressionStream("deflate"));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  function drawAtlas(pixels) {
    if (W === 0 || H === 0) return;
    if (pixels.length !== W * H) throw new Error("the image holds " + pixels.length + " bytes, not " + W * H);
    const ctx = el.atlas.getContext("2d");
    const image = ctx.createImageData(W, H);
    const rgba = new Uint32Array(image.data.buffer);
    // Little-endian RGBA in one word: alpha 255, R = G = B = coverage.
    for (let i = 0; i < pixels.length; ++i) rgba[i] = 0xff000000 | (pixels[i] * 0x010101);
    ctx.putImageData(image, 0, 0);
    atlasDrawn = true;
    drawReduced();
  }

  // Below 1x the atlas is shown from a copy scaled down by the canvas
  // (averaging, so thin strokes stay visible), one canvas pixel a screen
  // pixel; the browser would scale #atlas by sampling it.
  let atlasDrawn = false;
  function drawReduced() {
    const canvas = el.reduced;
    const show = atlasDrawn && zoom < 1;
    canvas.hidden = !show;
    el.atlas.classList.toggle("behind", show);
    if (!show) {
      canvas.width = 0;
      canvas.height = 0;
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(W * zoom * ratio));
    canvas.height = Math.max(1, Math.round(H * zoom * ratio));
    canvas.style.width = W * zoom + "px";
    canvas.style.height = H * zoom + "px";
    const ctx = canvas.getContext("2d");
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    ctx.drawImage(el.atlas, 0, 0, canvas.width, canvas.height);
  }

  function placeMark(mark, g) {
    if (!g || !g.inked) {
      mark.hidden = true;
      return;
    }
    mark.hidden = false;
    mark.style.left = g.x * zoom + "px";
    mark.style.top = g.y * zoom + "px";
    mark.style.width = g.w * zoom + "px";
    mark.style.height = g.h * zoom + "px";
  }

  // Outlines and padding are drawn for the visible part only, on a canvas
  // the size of the viewport that follows the scrolling.
  let overlayQueued = false;
  function queueOverlay() {
    if (overlayQueued) return;
    overlayQueued = true;
    requestAnimationFrame(function () {
      overlayQueued = false;
      drawOverlay();
    });
  }

  function drawOverlay() {
    const canvas = el.overlay;
    const show = el.outlines.checked || el.padding.checked;
    canvas.hidden = !show;
    if (!show) return;
    const vw = el.viewport.clientWidth, vh = el.viewport.clientHeight;
    const left = el.viewport.scrollLeft, top = el.viewport.scrollTop;
    const ratio = window.devicePixelRatio || 1;
    canvas.style.left = left + "px";
    canvas.style.top = top + "px";
    canvas.style.width = vw + "px";
    canvas.style.height = vh + "px";
    canvas.width = Math.round(vw * ratio);
    canvas.height = Math.round(vh * ratio);
    const ctx = canvas.getContext("2d");
    ctx.setTransform(ratio, 0, 0, ratio, -left * ratio, -top * ratio);
    const pad = data.padding;
    // Visible atlas area, widened by the padding that glyphs left of and
    // above it reach into it with.
    const x0 = Math.max(0, Math.floor(left / zoom) - pad), y0 = Math.max(0, Math.floor(top / zoom) - pad);
    const x1 = Math.min(W, Math.ceil((left + vw) / zoom)), y1 = Math.min(H, Math.ceil((top + vh) / zoom));
    const seen = new Set();
    const visible = [];
    for (let r = Math.floor(y0 / CELL); r <= Math.floor((y1 - 1) / CELL) && r < gridRows; ++r) {
      for (let c = Math.floor(x0 / CELL); c <= Math.floor((x1 - 1) / CELL) && c < gridColumns; ++c) {
        for (const g of grid[r * gridColumns + c] || []) {
          if (!seen.has(g)) seen.add(g), visible.push(g);
        }
      }
    }
    if (el.padding.checked && pad > 0) {
      ctx.fillStyle = "rgba(255, 120, 0, 0.35)";
      for (const g of visible) {
        ctx.fillRect((g.x + g.w) * zoom, g.y * zoom, pad * zoom, (g.h + pad) * zoom);
        ctx.fillRect(g.x * zoom, (g.y + g.h) * zoom, g.w * zoom, pad * zoom);
      }
    }
    if (el.outlines.checked) {
      ctx.lineWidth = 1;
      for (const g of visible) {
        ctx.strokeStyle = g.set.colour;
        ctx.strokeRect(g.x * zoom + 0.5, g.y * zoom + 0.5, Math.max(0, g.w * zoom - 1), Math.max(0, g.h * zoom - 1));
      }
    }
  }

  // The zoom that shows the whole atlas in the viewport: a whole multiple
  // when it is 1 or more (every atlas pixel the same size on screen). The
  // viewport's whole box counts, as the scroll bars go once it fits.
  function fitZoom() {
    if (W === 0 || H === 0) return 1;
    const box = el.viewport.getBoundingClientRect();
    const z = Math.min(box.width / W, box.height / H);
    return z >= 1 ? Math.min(MAX_ZOOM, Math.floor(z)) : z;
  }

  function smallestZoom() {
    return Math.min(ZOOMS[0], fitZoom());
  }

  function zoomText(z) {
    return Math.round(z * 1000) / 1000 + "x";
  }

  function setZoom(level, anchorX, anchorY) {
    level = Math.max(smallestZoom(), Math.min(MAX_ZOOM, level));
    if (level === zoom) return;
    const vp = el.viewport;
    // Keep the atlas pixel under the anchor (viewport coordinates) in place.
    if (anchorX === undefined) anchorX = vp.clientWidth / 2, anchorY = vp.clientHeight / 2;
    const ax = zoom ? (vp.scrollLeft + anchorX) / zoom : 0, ay = zoom ? (vp.scrollTop + anchorY) / zoom : 0;
    zoom = level;
    el.atlas.style.width = W * zoom + "px";
    el.atlas.style.height = H * zoom + "px";
    el.stage.style.width = W * zoom + "px";
    el.stage.style.height = H * zoom + "px";
    drawReduced();
    vp.scrollLeft = ax * zoom - anchorX;
    vp.scrollTop = ay * zoom - anchorY;
    el.zoomLevel.textContent = zoomText(zoom);
    el.zoomOut.disabled = zoom <= smallestZoom();
    el.zoomIn.disabled = zoom >= MAX_ZOOM;
    placeMark(el.hover, hovered);
    placeMark(el.selection, selected);
    queueOverlay();
  }

  // One step in or out from the present zoom, which "fit" may have put
  // between two steps.
  function stepZoom(direction, anchorX, anchorY) {
    const next = direction > 0 ? ZOOMS.find((z) => z > zoom) : ZOOMS.slice().reverse().find((z) => z < zoom);
    fitting = false;
    el.zoomFit.setAttribute("aria-pressed", "false");
    if (next !== undefined) setZoom(next, anchorX, anchorY);
    else setZoom(direction > 0 ? MAX_ZOOM : smallestZoom(), anchorX, anchorY);
  }

  function chooseZoom(level) {
    fitting = false;
    el.zoomFit.setAttribute("aria-pressed", "false");
    setZoom(level);
  }

  // The whole atlas in the window, its top left corner at the viewport's,
  // and kept so when the window changes size, until the next zoom.
  function fitToWindow() {
    fitting = true;
    el.zoomFit.setAttribute("aria-pressed", "true");
    setZoom(fitZoom(), 0, 0);
    el.viewport.scrollLeft = 0;
    el.viewport.scrollTop = 0;
  }

  function scrollToGlyph(g) {
    if (!g || !g.inked) return;
    const vp = el.viewport;
    const left = g.x * zoom, top = g.y * zoom, right = (g.x + g.w) * zoom, bottom = (g.y + g.h) * zoom;
    if (left < vp.scrollLeft || right > vp.scrollLeft + vp.clientWidth) {
      vp.scrollLeft = (left + right) / 2 - vp.clientWidth / 2;
    }
    if (top < vp.scrollTop || bottom > vp.scrollTop + vp.clientHeight) {
      vp.scrollTop = (top + bottom) / 2 - vp.clientHeight / 2;
    }
  }

  // ---- Selection ---------------------------------------------------------

  function factsRow(label, value) {
    const tr = document.createElement("tr");
    const th = document.createElement("th");
    const td = document.createElement("td");
    th.textContent = label;
    td.textContent = value;
    tr.append(th, td);
    return tr;
  }

  function kerningText(g) {
    if (!g.set.facts) return "";
    const after = [], before = [];
    for (let other = 0; other < 256; ++other) {
      const a = kerningBetween(g.set, g.code, other);
      if (a) after.push(shownCharacter(other) + " " + a);
      const b = kerningBetween(g.set, other, g.code);
      if (b) before.push(shownCharacter(other) + " " + b);
    }
    const c = shownCharacter(g.code);
    return "Kerning, " + c + " then: " + (after.length ? after.join(", ") : "none") +
           "\nKerning, then " + c + ": " + (before.length ? before.join(", ") : "none");
  }

  function select(g, scroll) {
    selected = g;
    placeMark(el.selection, g);
    if (!g) return;
    el.glyph.textContent = "Font named: " + g.set.name + "\n" + glyphLine(g);
    el.glyphFacts.replaceChildren(
      factsRow("Set", g.set.name),
      factsRow("Character", shownCharacter(g.code)),
      factsRow("Code", g.code + ", U+" + hex(g.code, 4)),
      factsRow("Bitmap", g.inked ? g.w + "\u00d7" + g.h + " at " + g.x + "," + g.y : "none (no pixels)"));
    el.kerning.textContent = kerningText(g);
    if (el.set.selectedIndex !== g.set.index) {
      el.set.selectedIndex = g.set.index;
      chooseSet();
    }
    if (scroll) scrollToGlyph(g);
  }

  // Up and down: the nearest glyph with pixels wholly above or below,
  // preferring glyphs in the same column.
  function glyphInDirection(from, dy) {
    const cx = from.x + from.w / 2;
    let best = null, bestScore = Infinity;
    for (const g of glyphs) {
      if (!g.inked) continue;
      const d = dy > 0 ? g.y - (from.y + from.h) : from.y - (g.y + g.h);
      if (d < 0) continue;
      const score = d + 3 * Math.abs(g.x + g.w / 2 - cx);
      if (score < bestScore) best = g, bestScore = score;
    }
    return best;
  }

  function moveSelection(key) {
    if (!selected) {
      select(glyphs.find((g) => g.inked) || glyphs[0] || null, true);
      return;
    }
    let next = null;
    if (key === "ArrowLeft") next = glyphs[selected.order - 1];
    else if (key === "ArrowRight") next = glyphs[selected.order + 1];
    else next = glyphInDirection(selected, key === "ArrowUp" ? -1 : 1);
    if (next) select(next, true);
  }

  // ---- Pointer and keys --------------------------------------------------

  function atlasPoint(event) {
    const rect = el.stage.getBoundingClientRect();
    return [Math.floor((event.clientX - rect.left) / zoom), Math.floor((event.clientY - rect.top) / zoom)];
  }

  let drag = null;
  el.viewport.addEventListener("mousedown", function (event) {
    if (event.button !== 0) return;
    drag = { x: event.clientX, y: event.clientY, left: el.viewport.scrollLeft, top: el.viewport.scrollTop, moved: false };
    el.viewport.focus({ preventScroll: true });
    event.preventDefault();
  });
  window.addEventListener("mousemove", function (event) {
    if (drag) {
      const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
      if (Math.abs(dx) + Math.abs(dy) > 3) drag.moved = true;
      if (drag.moved) {
        el.viewport.scrollLeft = drag.left - dx;
        el.viewport.scrollTop = drag.top - dy;
      }
    }
  });
  window.addEventListener("mouseup", function (event) {
    if (drag && !drag.moved && event.button === 0) {
      const p = atlasPoint(event);
      const g = glyphAt(p[0], p[1]);
      if (g) select(g, false);
    }
    drag = null;
  });
  el.viewport.addEventListener("mousemove", function (event) {
    const p = atlasPoint(event);
    const g = glyphAt(p[0], p[1]);
    if (g !== hovered) {
      hovered = g;
      placeMark(el.hover, g);
      el.viewport.title = g ? g.set.name + "  " + glyphLine(g) : "";
    }
  });
  el.viewport.addEventListener("mouseleave", function () {
    hovered = null;
    placeMark(el.hover, null);
  });
  let wheel = 0;
  el.viewport.addEventListener("wheel", function (event) {
    event.preventDefault();
    // Touchpads send many small steps: a zoom step per 100 units.
    wheel += event.deltaMode === 0 ? event.deltaY : event.deltaY * 40;
    if (Math.abs(wheel) < 100) return;
    const rect = el.viewport.getBoundingClientRect();
    stepZoom(wheel < 0 ? 1 : -1, event.clientX - rect.left, event.clientY - rect.top);
    wheel = 0;
  }, { passive: false });
  el.viewport.addEventListener("scroll", queueOverlay);
  window.addEventListener("resize", function () {
    if (fitting) fitToWindow();
    queueOverlay();
  });

  document.addEventListener("keydown", function (event) {
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLSelectElement) return;
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.key === "+" || event.key === "=") stepZoom(1);
    else if (event.key === "-" || event.key === "_") stepZoom(-1);
    else if (event.key === "0") fitToWindow();
    else if (event.key === "1") chooseZoom(1);
    else if (event.key.startsWith("Arrow")) moveSelection(event.key);
    else return;
    event.preventDefault();
  });

  el.zoomIn.addEventListener("click", () => stepZoom(1));
  el.zoomOut.addEventListener("click", () => stepZoom(-1));
  el.zoomFit.addEventListener("click", fitToWindow);
  el.light.addEventListener("change", function () {
    document.body.classList.toggle("light", el.light.checked);
    document.body.classList.toggle("dark", !el.light.checked);
  });
  el.outlines.addEventListener("change", queueOverlay);
  el.padding.addEventListener("change", queueOverlay);

  // ---- The sets ----------------------------------------------------------

  // Character codes as ranges: ["32-126", "233"].
  function codeRanges(codes) {
    const sorted = codes.slice().sort((a, b) => a - b);
    const parts = [];
    for (let i = 0; i < sorted.length;) {
      let j = i;
      while (j + 1 < sorted.length && sorted[j + 1] === sorted[j] + 1) ++j;
      parts.push(i === j ? String(sorted[i]) : sorted[i] + "\u2013" + sorted[j]);
      i = j + 1;
    }
    return parts;
  }

  // A list of short items ("32-126, 160, 233-255"; "U+007F \u00e9") side by
  // side, wrapping between items only, in a box a few lines high that
  // scrolls; the cell's text is the items joined by `separator`.
  function listCell(items, separator, className) {
    const list = document.createElement("div");
    const mark = separator.trimEnd();
    items.forEach(function (item, i) {
      const span = document.createElement("span");
      const last = i + 1 === items.length;
      span.textContent = last ? item : item + mark;
      list.append(span);
      if (!last) list.append(separator.slice(mark.length));
    });
    const td = cell("", "list " + className);
    td.title = list.textContent;
    td.append(list);
    return td;
  }

  function cell(text, className) {
    const td = document.createElement("td");
    td.textContent = text;
    if (className) td.className = className;
    return td;
  }

  function buildSetList() {
    const head = document.createElement("tr");
    const titles = ["Set", "Glyphs", "Codes", "Area"];
    if (withFacts) titles.push("Ascender", "Descender", "Line", "Missing");
    for (const t of titles) {
      const th = document.createElement("th");
      th.textContent = t;
      head.append(th);
    }
    el.sets.tHead.append(head);
    const area = W * H;
    const rows = document.createDocumentFragment();
    for (const set of sets) {
      const option = document.createElement("option");
      option.value = set.name;
      option.textContent = set.name;
      el.set.append(option);

      const tr = document.createElement("tr");
      const name = cell(set.name, "name");
      name.title = set.name;
      const swatch = document.createElement("span");
      swatch.className = "swatch";
      swatch.style.background = set.colour;
      name.prepend(swatch);
      let inked = 0;
      for (const g of set.glyphs) inked += g.w * g.h;
      tr.append(name, cell(String(set.glyphs.length)), listCell(codeRanges(set.glyphs.map((g) => g.code)), ", ", "codes"),
                cell(area ? (100 * inked / area).toFixed(1) + "%" : "-"));
      if (withFacts) {
        const f = set.facts;
        tr.append(cell(String(f.ascender)), cell(String(f.descender)), cell(String(f.lineHeight)),
                  listCell(f.missing.length ? f.missing.map(shownCharacter) : ["none"], " ", "missing"));
      }
      tr.addEventListener("click", function () {
        const first = set.glyphs.find((g) => g.inked) || set.glyphs[0];
        if (first) select(first, true);
        else {
          el.set.selectedIndex = set.index;
          chooseSet();
        }
      });
      rows.append(tr);
    }
    el.sets.tBodies[0].append(rows);
  }

  let chosenRow = null;
  function chooseSet() {
    const row = el.sets.tBodies[0].rows[el.set.selectedIndex] || null;
    if (chosenRow) chosenRow.classList.remove("chosen");
    if (row) row.classList.add("chosen");
    chosenRow = row;
    drawSample();
  }

  // ---- The sample line ---------------------------------------------------

  // The text of the sample box: "\n" (backslash, n) starts a new line.
  function sampleText() {
    return el.sample.value.split("\\n").join("\n");
  }

  // Lays the text out by the rules of glyphkiln::layoutText
  // (include/glyphkiln/text_layout.hpp), which --render draws: on each line
  // of the text the pen starts at 0; a glyph's bitmap goes at the pen plus
  // its left bearing, `top` rows above the baseline; between two characters
  // the pen moves by the first's advance plus their kerning; each "\n"
  // starts a line one line height lower. The line metrics are the font's
  // with --config; without, the ascender and descender count as 0 and the
  // line height is the set's ink height. The box spans every bitmap, the
  // pen's way along each line, line 0's ascender and the last line's
  // descender. A character the set lacks (every one beyond Latin-1) is
  // left out, its neighbours kerned as neighbours; it is listed with the
  // place it was left out at.
  function layOut(set, text) {
    const facts = set.facts;
    const ascender = facts ? facts.ascender : 0, descender = facts ? facts.descender : 0;
    const lineHeight = facts ? facts.lineHeight : set.inkAbove + set.inkBelow;
    const placed = [], missing = [];
    let pen = 0, baseline = 0, previous = null;
    let minX = 0, maxX = 0, minY = -ascender, maxY = -Infinity;
    const endLine = function () {
      if (previous) pen += previous.advance;
      maxX = Math.max(maxX, pen);
    };
    for (const character of text) {
      const code = character.codePointAt(0);
      if (code === 10) {
        endLine();
        pen = 0, previous = null, baseline += lineHeight;
        continue;
      }
      const g = code < 256 ? set.byCode[code] : null;
      if (!g) {
        missing.push({ code: code, x: previous ? pen + previous.advance : pen, baseline: baseline });
        continue;
      }
      if (previous) pen += previous.advance + kerningBetween(set, previous.code, g.code);
      previous = g;
      if (!g.inked) continue;
      const x = pen + g.left, y = baseline - g.top;
      placed.push({ g: g, x: x, y: y });
      minX = Math.min(minX, x), maxX = Math.max(maxX, x + g.w);
      minY = Math.min(minY, y), maxY = Math.max(maxY, y + g.h);
    }
    endLine();
    // Metrics with the descender above the ascender still give no negative size.
    maxY = Math.max(maxY, baseline - descender, minY);
    return { placed: placed, missing: missing, markHeight: Math.max(1, facts ? ascender : set.maxTop),
             left: minX, top: minY, width: maxX - minX, height: maxY - minY };
  }

  function drawSample() {
    const canvas = el.preview;
    const set = sets[el.set.selectedIndex];
    const text = sampleText();
    el.note.textContent = "";
    el.note.classList.remove("missing");
    el.previewBox.classList.toggle("empty", !set || text.length === 0);
    if (!set || text.length === 0) {
      canvas.width = 0;
      canvas.height = 0;
      return;
    }
    const layout = layOut(set, text);
    if (layout.width * layout.height > MAX_PREVIEW_PIXELS) {
      canvas.width = 0;
      canvas.height = 0;
      el.note.textContent = "The text would be " + layout.width + "\u00d7" + layout.height + " pixels, too large to draw.";
      return;
    }
    canvas.width = layout.width;
    canvas.height = layout.height;
    if (layout.width === 0 || layout.height === 0) return;
    const grey = new Uint8Array(layout.width * layout.height);
    for (const p of layout.placed) {
      const g = p.g, x0 = p.x - layout.left, y0 = p.y - layout.top;
      for (let r = 0; r < g.h; ++r) {
        const from = (g.y + r) * W + g.x, to = (y0 + r) * layout.width + x0;
        for (let c = 0; c < g.w; ++c) {
          const v = atlasPixels[from + c];
          if (v > grey[to + c]) grey[to + c] = v;
        }
      }
    }
    const ctx = canvas.getContext("2d");
    const image = ctx.createImageData(layout.width, layout.height);
    const rgba = new Uint32Array(image.data.buffer);
    for (let i = 0; i < grey.length; ++i) rgba[i] = 0xff000000 | (grey[i] * 0x010101);
    ctx.putImageData(image, 0, 0);
    if (layout.missing.length) {
      // A red line, one pixel wide, where each was left out: from the
      // ascender (or the set's highest top) down to the baseline.
      ctx.fillStyle = "#ff3030";
      for (const m of layout.missing) {
        const x = Math.max(0, Math.min(layout.width - 1, m.x - layout.left));
        const bottom = Math.min(layout.height, m.baseline - layout.top);
        const top = Math.max(0, bottom - layout.markHeight);
        if (bottom > top) ctx.fillRect(x, top, 1, bottom - top);
      }
      const names = [];
      for (const m of layout.missing) {
        const name = shownCharacter(m.code) + " (U+" + hex(m.code, 4) + ")";
        if (!names.includes(name)) names.push(name);
      }
      el.note.textContent = "Not in this set, left out where the red lines are: " + names.join(", ");
      el.note.classList.add("missing");
    }
    // Show small samples larger, every image pixel still one canvas pixel.
    const scale = Math.max(1, Math.min(4, Math.floor(340 / Math.max(1, layout.width))));
    canvas.style.width = layout.width * scale + "px";
    canvas.style.height = layout.height * scale + "px";
  }

  el.set.addEventListener("change", chooseSet);
  el.sample.addEventListener("input", drawSample);

  // The search box: a character, "U+00E9", "0xE9" or a decimal code of
  // two or more digits, looked for in the chosen set.
  function findCharacter() {
    const query = el.find.value.trim() || el.find.value;
    if (!query) return;
    let code = null;
    const unicode = /^(?:u\+|0x)([0-9a-f]{1,6})$/i.exec(query);
    if (unicode) code = parseInt(unicode[1], 16);
    else if (/^[0-9]{2,}$/.test(query)) code = parseInt(query, 10);
    else if (query.length === 1) code = query.charCodeAt(0);
    const set = sets[el.set.selectedIndex];
    if (!set) return;
    const g = code !== null && code < 256 ? set.byCode[code] : null;
    if (g) {
      select(g, true);
      el.note.textContent = "";
    } else {
      el.note.textContent = code === null ? "Type one character, U+00E9, 0xE9 or a code such as 65."
                                          : set.name + " has no glyph for U+" + hex(code, 4) + ".";
    }
  }
  el.find.addEventListener("input", findCharacter);
  el.find.addEventListener("keydown", function (event) {
    if (event.key === "Enter") findCharacter();
  });

  // ---- Start -------------------------------------------------------------

  let atlasPixels = new Uint8Array(0);
  // The image inflates while the lists are built.
  const pixelsReady = decodePixels();
  el.sample.placeholder = "Type a sample; \\n starts a new line";
  buildSetList();
  zoom = 0;
  setZoom(1);
  chooseSet();
  pixelsReady.then(function (pixels) {
    atlasPixels = pixels;
    drawAtlas(pixels);
    drawSample();
    // For benchmarks: the time from navigation to a usable atlas.
    performance.mark("glyphkiln-atlas-ready");
    document.documentElement.dataset.ready = "true";
  }).catch(function (error) {
    const message = document.createElement("div");
    message.id = "message";
    message.textContent = "The atlas image could not be shown: " + error.message;
    el.viewport.prepend(message);
    document.documentElement.dataset.ready = "error";
  });
})();
