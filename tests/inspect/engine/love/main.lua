-- Draws a line of text with a BMFont export, white over a grey canvas,
-- and saves the canvas as PNG; prints "width N", the line's width as the
-- engine measures it (advances plus kerning); then quits.
--
--   love DIR FNT_FILE TEXT OUT_PNG WIDTH HEIGHT X Y GREY
--
-- X, Y: where the line's top left goes (love.graphics.print). The files
-- are read by absolute path, outside LÖVE's own file system.

-- LÖVE's own handler shows the error in the window and waits for a key.
function love.errorhandler(message)
    io.stderr:write("engine check: " .. tostring(message) .. "\n" .. debug.traceback() .. "\n")
    os.exit(1)
end

local function readFile(path)
    local file = assert(io.open(path, "rb"))
    local bytes = file:read("*a")
    file:close()
    return bytes
end

-- The .fnt with the page it names, from the .fnt's folder.
local function loadFont(fntPath)
    local fnt = readFile(fntPath)
    local pageName = assert(fnt:match('\npage id=0 file="([^"]*)"'), "no page 0 in " .. fntPath)
    local pagePath = fntPath:match("^(.*/)") .. pageName
    local page = love.image.newImageData(love.filesystem.newFileData(readFile(pagePath), pageName))
    local rasterizer = love.font.newBMFontRasterizer(love.filesystem.newFileData(fnt, fntPath), { page })
    return love.graphics.newFont(rasterizer)
end

function love.load(args)
    local fntPath, text, outPath = args[1], args[2], args[3]
    local width, height = tonumber(args[4]), tonumber(args[5])
    local x, y, grey = tonumber(args[6]), tonumber(args[7]), tonumber(args[8]) / 255

    -- Whole pixels and nearest sampling: every texel lands on one pixel.
    love.graphics.setDefaultFilter("nearest", "nearest")
    local font = loadFont(fntPath)
    local canvas = love.graphics.newCanvas(width, height)
    love.graphics.setCanvas(canvas)
    love.graphics.clear(grey, grey, grey, 1)
    love.graphics.setBlendMode("alpha")
    love.graphics.setColor(1, 1, 1, 1)
    love.graphics.setFont(font)
    love.graphics.print(text, x, y)
    love.graphics.setCanvas()
    io.write("width " .. font:getWidth(text) .. "\n")
    io.flush()

    local png = canvas:newImageData():encode("png")
    local out = assert(io.open(outPath, "wb"))
    assert(out:write(png:getString()))
    assert(out:close())
    love.event.quit(0)
end
