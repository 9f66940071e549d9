-- A small window without sound: it only has to give the canvas a GL context.
function love.conf(t)
    t.identity = "glyphkiln-engine-check"
    t.window.title = "glyphkiln engine check"
    t.window.width = 64
    t.window.height = 64
    t.window.vsync = 0
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
end
