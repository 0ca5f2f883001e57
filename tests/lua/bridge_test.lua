-- The bridge script against the recording fake of the editor's API.
--   lua5.1|luajit bridge_test.lua BRIDGE_SCRIPT TESTS_FOLDER
-- Each case runs the script in an environment of its own: a fresh comms
-- folder, a fake FFI whose sleep moves the scenario's clock and drops the
-- case's job files in, and stop.txt once the jobs are done.
local SCRIPT, HERE = arg[1], arg[2]
local Fake = dofile(HERE .. "/fake_resolve.lua")

local START = 1700000000

local function read(path)
    local file = io.open(path, "rb")
    if not file then
        return nil
    end
    local text = file:read("*a")
    file:close()
    return text
end

local function write(path, text)
    local file = assert(io.open(path, "wb"))
    file:write(text)
    file:close()
end

local function shell_quote(text)
    return "'" .. text:gsub("'", "'\\''") .. "'"
end

local function temp_dir()
    local pipe = assert(io.popen("mktemp -d"))
    local dir = pipe:read("*l")
    pipe:close()
    return dir
end

local function remove_tree(dir)
    os.execute("rm -rf -- " .. shell_quote(dir))
end

local function lines_of(text)
    local lines = {}
    for line in (text or ""):gmatch("[^\n]+") do
        lines[#lines + 1] = line
    end
    return lines
end

local function fields_of(text)
    local fields = {}
    for _, line in ipairs(lines_of(text)) do
        local key, value = line:match("^([^=]+)=(.*)$")
        if key then
            fields[key] = value
        end
    end
    return fields
end

-- The desktop job form, as the application writes it.
local function job_text(job)
    local lines = {
        "id=" .. (job.id or tostring(START * 1000)), "mode=" .. (job.mode or "separate"),
        "position=" .. (job.position or "start"), "send=" .. (job.send or "s1"),
    }
    if job.recordFrame then
        lines[#lines + 1] = "recordFrame=" .. job.recordFrame
    end
    lines[#lines + 1] = "exportWidth=" .. (job.exportWidth or "1920")
    lines[#lines + 1] = "exportHeight=" .. (job.exportHeight or "1080")
    for _, layer in ipairs(job.layers or {}) do
        lines[#lines + 1] = "layer=" .. table.concat(layer, "\t")
    end
    for _, extra in ipairs(job.extra or {}) do
        lines[#lines + 1] = extra
    end
    return table.concat(lines, "\n") .. "\n"
end

local function fake_ffi(scenario)
    local declared = {}
    local ffi = { cdefs = {} }
    function ffi.cdef(text)
        local name = text:match("([%w_]+)%s*%(")
        ffi.cdefs[#ffi.cdefs + 1] = text
        if declared[name] then
            error("attempt to redefine '" .. name .. "'")
        end
        declared[name] = true
    end
    local function sleep(ms)
        scenario.slept[#scenario.slept + 1] = ms
        scenario.advance(ms)
    end
    ffi.C = setmetatable({}, {
        __index = function(_, name)
            if not declared[name] then
                error("missing declaration for symbol '" .. name .. "'")
            end
            if name == "poll" then
                return function(fds, count, ms)
                    assert(fds == nil and count == 0)
                    sleep(ms)
                    return 0
                end
            end
            return sleep
        end,
    })
    return ffi
end

-- Runs the script once. `case` may give: fake (options), jobs (texts, one
-- dropped at each sleep), on_sleep(s, n), env (getenv overrides, false for
-- unset), globals, windows, no_ffi, ffi (shared between runs), real_execute,
-- script (text to load instead), chunkname, before(s).
local function run(case, s)
    s = s or {}
    s.dir = s.dir or case.dir or temp_dir()
    s.clock = s.clock or case.clock or START
    s.printed, s.executed, s.slept, s.results, s.sleeps = {}, {}, {}, {}, 0
    s.fake = s.fake or Fake.new(case.fake)
    local jobs = case.jobs or {}
    function s.advance(ms)
        s.clock = s.clock + ms / 1000
        s.sleeps = s.sleeps + 1
        -- A run that never sees its stop request fails instead of hanging.
        if s.sleeps > 60 then
            error("the bridge did not stop")
        end
        local result = read(s.dir .. "/result.txt")
        if result then
            s.results[#s.results + 1] = fields_of(result)
            s.results[#s.results].text = result
            os.remove(s.dir .. "/result.txt")
        end
        if s.sleeps == 1 then
            s.heartbeat = read(s.dir .. "/heartbeat.txt")
        end
        if case.on_sleep then
            case.on_sleep(s, s.sleeps)
        end
        local job = jobs[s.sleeps]
        if job then
            write(s.dir .. "/job.txt", type(job) == "function" and job(s) or job)
        elseif s.sleeps >= #jobs + 1 + (case.extra_sleeps or 0) or s.sleeps > 50 then
            write(s.dir .. "/stop.txt", "")
        end
    end
    local ffi = case.ffi or fake_ffi(s)
    s.ffi = ffi
    local env = setmetatable({}, { __index = _G })
    env.resolve = s.fake.handle
    env.TESSALOOM_COMMS_DIR = s.dir
    for key, value in pairs(case.globals or {}) do
        if value == false then
            env[key] = nil
        else
            env[key] = value
        end
    end
    env.print = function(text) s.printed[#s.printed + 1] = text end
    env.os = setmetatable({
        time = function() return s.clock end,
        getenv = function(name)
            local value = case.env and case.env[name]
            if value == false then
                return nil
            end
            return value or os.getenv(name)
        end,
        execute = function(command)
            s.executed[#s.executed + 1] = command
            if command:match("^sleep ") or command:match("^timeout ") then
                s.advance(400)
                return 0
            end
            if case.real_execute then
                return os.execute(command)
            end
            return 0
        end,
    }, { __index = os })
    env.require = function(name)
        if name == "ffi" then
            if case.no_ffi then
                error("module 'ffi' not found")
            end
            return ffi
        end
        return require(name)
    end
    local separator = case.windows and "\\" or "/"
    env.package = setmetatable({ config = separator .. "\n;\n?\n!\n-\n" }, { __index = package })
    if case.before then
        case.before(s)
    end
    local chunk
    if case.script then
        chunk = assert(loadstring(case.script, case.chunkname))
    else
        chunk = assert(loadfile(case.file or SCRIPT))
    end
    setfenv(chunk, env)
    chunk()
    s.env = env
    return s
end

local passed, failed = 0, 0
local current

local function expect(condition, message)
    if not condition then
        error(message or "expectation failed", 2)
    end
end

local function equal(actual, wanted, what)
    if actual ~= wanted then
        error((what or "value") .. ": got " .. string.format("%q", tostring(actual))
            .. ", wanted " .. string.format("%q", tostring(wanted)), 2)
    end
end

local function contains(list, wanted, what)
    for _, entry in ipairs(list) do
        if entry == wanted then
            return
        end
    end
    error((what or "list") .. " lacks " .. string.format("%q", wanted) .. "; has:\n  " .. table.concat(list, "\n  "), 2)
end

local function lacks_prefix(list, prefix, what)
    for _, entry in ipairs(list) do
        if entry:sub(1, #prefix) == prefix then
            error((what or "list") .. " has " .. entry, 2)
        end
    end
end

local function test(name, body)
    current = name
    local ok, err = pcall(body)
    if ok then
        passed = passed + 1
    else
        failed = failed + 1
        print("FAIL " .. name .. ": " .. tostring(err))
    end
end

local function layer_file(s, name)
    local path = s.dir .. "/" .. name
    write(path, "layer")
    return path
end

-- A case with layer files made in the comms folder before the run.
local function with_layers(names, case)
    local dir = temp_dir()
    case.dir = dir
    local paths = {}
    for i, name in ipairs(names) do
        paths[i] = dir .. "/" .. name
        write(paths[i], "layer")
    end
    return paths, case
end

local function property_calls(s)
    return s.fake.calls("TimelineItem.SetProperty")
end

------------------------------------------------------------------------------

test("start-up clears a stale stop request, announces itself and writes the heartbeat", function()
    local s = run({ before = function(s) write(s.dir .. "/stop.txt", "") end })
    equal(s.printed[1], "[Tessaloom] Resolve bridge running (v5). Comms: " .. s.dir, "first message")
    equal(s.printed[2], "[Tessaloom] Leave this running while you send overlays from Tessaloom. Re-run to restart.", "second message")
    equal(s.printed[#s.printed], "[Tessaloom] Stop requested. Bridge exiting.", "last message")
    equal(s.executed[1], "mkdir -p -m 700 -- " .. shell_quote(s.dir) .. " 2>/dev/null", "mkdir")
    local lines = lines_of(s.heartbeat)
    equal(lines[1], "ts=" .. START)
    equal(lines[2], "version=5")
    expect(lines[3]:match("^owner=" .. START .. "%-%x+$"), lines[3])
    local rest = table.concat(lines, "|", 4)
    equal(rest, "project=Race day|timeline=Main edit|fps=25|width=1920|height=1080|videoTracks=1|startFrame=86400|hasTimeline=1")
    equal(s.heartbeat:sub(-1), "\n", "final line end")
    equal(s.slept[1], 400, "loop sleep")
    equal(s.ffi.cdefs[1], "int poll(void *fds, unsigned long nfds, int timeout);")
    expect(read(s.dir .. "/stop.txt") == nil, "stop.txt removed")
    expect(read(s.dir .. "/heartbeat.txt.part") == nil, "heartbeat swapped in whole")
    remove_tree(s.dir)
end)

test("heartbeat without project, without timeline, and with inherited or missing settings", function()
    local cases = {
        { fake = { project = false }, want = "" },
        { fake = { timeline = false }, want = "project=Race day|hasTimeline=0" },
        {
            fake = { project = { name = "P\nts=1", settings = { timelineFrameRate = "29.97 DF", timelineResolutionWidth = 3840, timelineResolutionHeight = "2160" } },
                timeline = { name = "T", settings = { timelineFrameRate = "x" }, start = 0, tracks = {} } },
            want = "project=P ts=1|timeline=T|fps=29.97|width=3840|height=2160|videoTracks=0|startFrame=0|hasTimeline=1",
        },
        {
            fake = { timeline = { name = "T", settings = { timelineResolutionWidth = "nan" }, start = "inf", tracks = {} } },
            want = "project=Race day|timeline=T|fps=|width=1920|height=1080|videoTracks=0|startFrame=0|hasTimeline=1",
        },
    }
    for i, c in ipairs(cases) do
        local s = run(c)
        equal(table.concat(lines_of(s.heartbeat), "|", 4), c.want, "case " .. i)
        remove_tree(s.dir)
    end
end)

test("a failing editor still leaves ts, version and owner in the heartbeat, and the loop goes on", function()
    local s = run({ fake = { fail = { ["ProjectManager.GetCurrentProject"] = "raise" } }, extra_sleeps = 2 })
    local lines = lines_of(s.heartbeat)
    equal(#lines, 3, "lines")
    equal(lines[2], "version=5")
    equal(s.sleeps, 3, "passes")
    remove_tree(s.dir)
end)

test("separate mode: one new track per layer above the existing ones, placed and scaled", function()
    local paths, case = with_layers({ "a.mov", "b.mov" }, {})
    case.jobs = { job_text({ exportWidth = "3840", exportHeight = "2160", layers = {
        { paths[1], "Speed", "0.25", "0.5", "0.5", "0.25" },
        { paths[2], "", "0", "0", "1", "1" },
    } }) }
    local s = run(case)
    local r = s.results[1]
    equal(r.ok, "1", "ok")
    equal(r.message, "Added 2 overlay layer(s) on video tracks 2-3, above your 1 existing track(s).")
    equal(r.frame, "86400", "frame")
    equal(r.id, tostring(START * 1000), "id")
    equal(r.text, "id=" .. START * 1000 .. "\nok=1\nmessage=" .. r.message .. "\nframe=86400\n", "result text")
    local log = s.fake.log
    contains(log, 'MediaPool.AddSubFolder(Folder, "Tessaloom Overlays")')
    contains(log, 'MediaPool.ImportMedia({' .. string.format("%q", paths[1]) .. ',' .. string.format("%q", paths[2]) .. '})')
    contains(log, 'MediaPoolItem.SetClipProperty("Alpha mode", "Straight")')
    contains(log, 'Timeline.SetTrackName("video", 2, "Speed")')
    contains(log, 'Timeline.SetTrackName("video", 3, "Layer 2")')
    contains(log, "MediaPool.AppendToTimeline({{mediaPoolItem=MediaPoolItem,mediaType=1,recordFrame=86400,trackIndex=2},"
        .. "{mediaPoolItem=MediaPoolItem,mediaType=1,recordFrame=86400,trackIndex=3}})")
    equal(#s.fake.timeline.tracks, 3, "tracks")
    local first = s.fake.placed[1].properties
    equal(first.ZoomGang, false, "ZoomGang")
    equal(first.Scaling, 1, "Scaling")
    equal(first.ZoomX, 0.5, "ZoomX")
    equal(first.ZoomY, 0.5, "ZoomY")
    equal(first.Pan, 0, "Pan")
    equal(first.Tilt, (0.5 - 0.625) * 1080, "Tilt")
    equal(s.fake.placed[1].info.mediaPoolItem.path, paths[1], "first clip")
    contains(s.printed, "[Tessaloom] job " .. START * 1000 .. ": OK - " .. r.message)
    expect(read(s.dir .. "/job.txt") == nil, "job.txt taken")
    remove_tree(s.dir)
end)

test("any mode but separate places the first item alone on one track", function()
    local paths, case = with_layers({ "a.mov", "b.mov", "c.mov" }, {})
    local layers = { { paths[1], "Whole", "0", "0", "1", "1" }, { paths[2], "B" }, { paths[3], "C" } }
    case.jobs = { job_text({ mode = "single", layers = layers }), job_text({ mode = "Separate", layers = layers }) }
    local s = run(case)
    for i = 1, 2 do
        equal(s.results[i].message, "Added 1 overlay layer(s) on video track " .. (i + 1) .. ", above your " .. i .. " existing track(s).", "job " .. i)
    end
    equal(#s.fake.placed, 2, "clips")
    equal(s.fake.timeline.tracks[2].name, "Whole")
    remove_tree(s.dir)
end)

test("record frame: playhead, explicit frame, same send, drop-frame timecode, start", function()
    local cases = {
        { job = { position = "playhead", recordFrame = "5000" }, frame = "5000" },
        { job = { position = "start", recordFrame = "5000" }, frame = "86400" },
        { job = { position = "playhead" }, tc = "01:00:00;00", fps = "29.97 DF", frame = "107892" },
        { job = { position = "playhead" }, tc = "00:10:00;00", fps = "59.94", frame = "35964" },
        { job = { position = "playhead" }, tc = "00:01:00;00", fps = "59.94", frame = "3596" },
        { job = { position = "playhead" }, tc = "01:00:00:10", fps = "25", frame = "90010" },
        { job = { position = "playhead" }, tc = "not a timecode", fps = "25", frame = "86400" },
        { job = { position = "playhead", recordFrame = "nan" }, tc = "00:00:01:00", fps = "24", frame = "24" },
    }
    for i, c in ipairs(cases) do
        local paths, case = with_layers({ "a.mov" }, {})
        c.job.layers = { { paths[1], "L" } }
        case.jobs = { job_text(c.job) }
        case.fake = { timeline = { name = "T", start = 86400, timecode = c.tc, tracks = {}, settings = { timelineFrameRate = c.fps } } }
        local s = run(case)
        equal(s.results[1].frame, c.frame, "case " .. i)
        remove_tree(s.dir)
    end
end)

test("jobs of one send land where the first one did, even after the playhead moved", function()
    local paths, case = with_layers({ "a.mov", "b.mov" }, {})
    case.jobs = {
        job_text({ position = "playhead", send = "abc", layers = { { paths[1], "A" } } }),
        job_text({ position = "playhead", send = "abc", layers = { { paths[2], "B" } } }),
        job_text({ position = "playhead", send = "other", layers = { { paths[2], "B" } } }),
    }
    case.on_sleep = function(s, n)
        if n == 2 then
            s.fake.timeline.timecode = "02:00:00:00"
        end
    end
    local s = run(case)
    equal(s.results[1].frame, "90000", "first")
    equal(s.results[2].frame, "90000", "second")
    equal(s.results[3].frame, "180000", "another send")
    remove_tree(s.dir)
end)

test("failures: every message, and the timeline left as it was", function()
    local cases = {
        { fake = { project = false }, message = "No project is open in DaVinci Resolve." },
        { fake = { timeline = false }, message = "No timeline is open. Open a timeline and try again." },
        { layers = {}, message = "No layers to import." },
        { missing = true, message = "Resolve imported 1 of 2 overlay file(s). Nothing was placed." },
        { fake = { fail = { ["MediaPool.ImportMedia"] = "nil" } }, message = "Resolve imported 0 of 2 overlay file(s). Nothing was placed." },
        { fake = { fail = { ["MediaPool.AppendToTimeline"] = "raise" } },
            message = "Imported the files but could not place them on the timeline%. %(.-MediaPool%.AppendToTimeline failed%)", pattern = true },
        { fake = { fail = { ["MediaPool.AppendToTimeline"] = "nil" } }, message = "Imported the files but could not place them on the timeline." },
        { fake = { fail = { ["Resolve.GetProjectManager"] = "raise" } }, message = "Bridge error: .-Resolve%.GetProjectManager failed", pattern = true },
    }
    for i, c in ipairs(cases) do
        local paths, case = with_layers({ "a.mov", "b.mov" }, { fake = c.fake })
        if c.missing then
            os.remove(paths[2])
        end
        case.jobs = { job_text({ layers = c.layers or { { paths[1], "A" }, { paths[2], "B" } } }) }
        local s = run(case)
        local r = s.results[1]
        expect(r, "case " .. i .. ": no result")
        equal(r.ok, "0", "case " .. i .. " ok")
        equal(r.frame, "", "case " .. i .. " frame")
        if c.pattern then
            expect(r.message:match("^" .. c.message .. "$"), "case " .. i .. ": " .. r.message)
        else
            equal(r.message, c.message, "case " .. i)
        end
        if s.fake.timeline then
            equal(#s.fake.timeline.tracks, 1, "case " .. i .. " tracks")
        end
        contains(s.printed, "[Tessaloom] job " .. START * 1000 .. ": FAIL - " .. r.message)
        remove_tree(s.dir)
    end
end)

test("a clip that refuses placement or alpha does not stop the others", function()
    local paths, case = with_layers({ "a.mov", "b.mov" }, { fake = { fail = { ["MediaPoolItem.SetClipProperty"] = "raise" } } })
    case.jobs = { job_text({ layers = { { paths[1], "A", "0", "0", "0.5", "0.5" }, { paths[2], "B", "0.5", "0.5", "0.5", "0.5" } } }) }
    local calls = 0
    case.fake.on_call = function(entry)
        if entry:match("^TimelineItem.SetProperty") then
            calls = calls + 1
            case.fake.fail["TimelineItem.SetProperty"] = calls == 1 and "raise" or nil
        end
    end
    local s = run(case)
    equal(s.results[1].ok, "1")
    equal(s.fake.placed[1].properties.ZoomGang, nil, "first clip not placed")
    equal(s.fake.placed[2].properties.Tilt, (0.5 - 0.75) * 1080, "second clip placed")
    remove_tree(s.dir)
end)

test("items are matched to layers by file path, else kept in import order", function()
    local paths, case = with_layers({ "A.mov", "b.mov" }, { fake = { import_order = "reverse",
        shown_path = function(path) return (path:gsub("/", "\\"):gsub("A%.mov$", "a.MOV")) end } })
    case.jobs = { job_text({ layers = { { paths[1], "A" }, { paths[2], "B" } } }) }
    local s = run(case)
    equal(s.fake.placed[1].info.mediaPoolItem.path, paths[1], "matched")
    remove_tree(s.dir)

    paths, case = with_layers({ "a.mov", "b.mov" }, { fake = { import_order = "reverse", shown_path = function() return "elsewhere" end } })
    case.jobs = { job_text({ layers = { { paths[1], "A" }, { paths[2], "B" } } }) }
    s = run(case)
    equal(s.fake.placed[1].info.mediaPoolItem.path, paths[2], "import order")
    remove_tree(s.dir)
end)

test("placement: zoom 1 without an export size, nothing set without four finite numbers", function()
    local cases = {
        { w = "0", layer = { "0", "0", "1", "1" }, zoom = 1 },
        { w = "inf", layer = { "0", "0", "1", "1" }, zoom = 1 },
        { w = "960", layer = { "0", "0", "1" }, none = true },
        { w = "960", layer = { "0", "nan", "1", "1" }, none = true },
        { w = "960", layer = { "0", "0", "1", "-inf" }, none = true },
        { w = "960", layer = { "0", "0", "1", "1", "extra" }, zoom = 2 },
    }
    for i, c in ipairs(cases) do
        local paths, case = with_layers({ "a.mov" }, {})
        local layer = { paths[1], "A" }
        for _, v in ipairs(c.layer) do
            layer[#layer + 1] = v
        end
        case.jobs = { job_text({ exportWidth = c.w, exportHeight = c.w == "960" and "540" or c.w, layers = { layer } }) }
        local s = run(case)
        equal(s.results[1].ok, "1", "case " .. i)
        if c.none then
            equal(#property_calls(s), 0, "case " .. i .. " properties")
        else
            equal(s.fake.placed[1].properties.ZoomX, c.zoom, "case " .. i .. " zoom")
        end
        remove_tree(s.dir)
    end
end)

test("the bin is reused, made, or the root folder", function()
    local cases = {
        { bins = { "Other", "Tessaloom Overlays" }, made = 0 },
        { bins = {}, made = 1 },
        { bins = {}, fail = { ["MediaPool.AddSubFolder"] = "nil" }, made = 1, root = true },
    }
    for i, c in ipairs(cases) do
        local paths, case = with_layers({ "a.mov" }, { fake = { bins = c.bins, fail = c.fail } })
        case.jobs = { job_text({ layers = { { paths[1], "A" } } }) }
        local s = run(case)
        equal(#s.fake.calls("MediaPool.AddSubFolder"), c.made, "case " .. i)
        local name = s.fake.current_folder:GetName()
        equal(name, c.root and "Master" or "Tessaloom Overlays", "case " .. i .. " folder")
        remove_tree(s.dir)
    end
end)

test("a job left long ago by a sender that quit is answered unplaced", function()
    local paths, case = with_layers({ "a.mov" }, {})
    case.jobs = { job_text({ id = tostring((START - 301) * 1000), layers = { { paths[1], "A" } } }),
        job_text({ id = tostring((START - 299) * 1000), layers = { { paths[1], "A" } } }) }
    local s = run(case)
    equal(s.results[1].ok, "0", "stale")
    expect(s.results[1].message:match("Nothing was placed%.$"), s.results[1].message)
    equal(s.results[2].ok, "1", "recent")
    equal(#s.fake.calls("MediaPool.ImportMedia"), 1, "imports")
    remove_tree(s.dir)
end)

test("a newer run supersedes this one; an older or equal one does not", function()
    local cases = {
        { owner = START .. "-ffffffffffffffff", gone = true },
        { owner = (START + 1) .. "-0", gone = true },
        { owner = (START - 1) .. "-ffffffffffffffff", gone = false },
        { owner = START .. "-0", gone = false },
        { owner = "", gone = false },
    }
    for i, c in ipairs(cases) do
        local s = run({ on_sleep = function(s, n)
            if n == 1 then
                write(s.dir .. "/heartbeat.txt", "ts=1\nowner=" .. c.owner .. "\n")
            end
        end, extra_sleeps = 1 })
        local superseded = s.printed[#s.printed] == "[Tessaloom] A newer bridge has started. This one is exiting."
        equal(superseded, c.gone, "case " .. i)
        remove_tree(s.dir)
    end
end)

test("line breaks in names and error texts never make a line of their own", function()
    local paths, case = with_layers({ "a.mov" }, { fake = { fail = { ["MediaPool.ImportMedia"] = "raise" } } })
    case.fake.on_call = function(entry)
        if entry:match("^MediaPool.ImportMedia") then
            error("bad\nok=1\nframe=7")
        end
    end
    case.jobs = { job_text({ layers = { { paths[1], "A" } } }) }
    local s = run(case)
    equal(s.results[1].ok, "0")
    equal(s.results[1].frame, "")
    expect(not s.results[1].message:find("\n"), "one line")
    remove_tree(s.dir)
end)

test("scripting handle: resolve, bmd.scriptapp, Resolve(), or none", function()
    local fake = Fake.new()
    local cases = {
        { globals = { resolve = false, bmd = { scriptapp = function(name) return name == "Resolve" and fake.handle end } }, runs = true },
        { globals = { resolve = false, Resolve = function() return fake.handle end }, runs = true },
        { globals = { resolve = false }, runs = false },
    }
    for i, c in ipairs(cases) do
        local s = run(c)
        if c.runs then
            equal(s.printed[1]:match("^%[Tessaloom%] Resolve bridge running"), "[Tessaloom] Resolve bridge running", "case " .. i)
        else
            equal(s.printed[1], "[Tessaloom] Could not get the Resolve scripting handle.")
            equal(s.printed[2], "[Tessaloom] Run this from DaVinci Resolve: Workspace -> Scripts -> Tessaloom.")
            equal(#s.slept, 0, "no loop")
        end
        remove_tree(s.dir)
    end
end)

test("without TESSALOOM_COMMS_DIR: an absolute PUBLIC, else the per-user data folder, made 0700", function()
    local base = temp_dir()
    local cases = {
        { env = { PUBLIC = base .. "/pub/" }, want = base .. "/pub/tessaloom-resolve" },
        { env = { PUBLIC = "relative", XDG_DATA_HOME = base .. "/data" }, want = base .. "/data/com.bramo.tessaloom/tessaloom-resolve" },
        { env = { PUBLIC = "", XDG_DATA_HOME = "data", HOME = base .. "/home" }, want = base .. "/home/.local/share/com.bramo.tessaloom/tessaloom-resolve" },
        { env = { PUBLIC = false, XDG_DATA_HOME = false, HOME = false }, want = nil },
    }
    for i, c in ipairs(cases) do
        c.globals = { TESSALOOM_COMMS_DIR = false }
        c.real_execute = true
        c.dir = c.want or base .. "/unused"
        local s = run(c)
        if c.want then
            equal(s.printed[1], "[Tessaloom] Resolve bridge running (v5). Comms: " .. c.want, "case " .. i)
            local pipe = io.popen("stat -c %a " .. shell_quote(c.want))
            equal(pipe:read("*l"), "700", "case " .. i .. " mode")
            pipe:close()
            expect(read(c.want .. "/heartbeat.txt"), "case " .. i .. " heartbeat")
        else
            equal(s.printed[1], "[Tessaloom] No comms folder: HOME is not set. Install the bridge from Tessaloom and run it again.")
            equal(#s.executed, 0, "nothing made")
        end
    end
    remove_tree(base)
end)

test("the comms folder reaches mkdir as one quoted word", function()
    local base = temp_dir()
    local dir = base .. "/it's $(touch " .. base .. "/ran) `touch " .. base .. "/ran2` ]==] -x"
    local s = run({ dir = dir, real_execute = true })
    expect(read(dir .. "/heartbeat.txt"), "folder made under its own name")
    expect(not read(base .. "/ran") and not read(base .. "/ran2"), "nothing ran")
    remove_tree(base)
end)

test("a Windows separator sleeps through Sleep and makes the folder with cmd's mkdir", function()
    local dir = temp_dir()
    local s = run({ windows = true, dir = dir })
    equal(s.ffi.cdefs[1], "void Sleep(unsigned long milliseconds);")
    equal(s.slept[1], 400)
    equal(s.executed[1], 'mkdir "' .. dir:gsub("/", "\\") .. '" 2>nul')
    remove_tree(dir)
end)

test("without an FFI the loop sleeps through the shell, never busily", function()
    local s = run({ no_ffi = true, extra_sleeps = 1 })
    equal(s.executed[2], "sleep 0.4")
    equal(s.sleeps, 2, "passes")
    remove_tree(s.dir)
end)

test("a second run in the same Lua state finds its declarations made and still sleeps", function()
    local shared = {}
    local ffi = fake_ffi(shared)
    local first = run({ ffi = ffi }, shared)
    shared.clock = START + 10
    local second = run({ ffi = ffi }, shared)
    equal(#ffi.cdefs, 2, "declared twice")
    expect(#second.slept >= 1, "second run slept")
    remove_tree(first.dir)
end)

local function browser_script()
    return "TESSALOOM_BROWSER = true\n\n" .. read(SCRIPT)
end

test("browser mode: the script's folder, complete jobs only, shared-folder paths", function()
    local dir = temp_dir()
    os.execute("mkdir " .. shell_quote(dir .. "/Tessaloom-Resolve"))
    write(dir .. "/Tessaloom-Resolve/a.mov", "layer")
    write(dir .. "/Tessaloom-Browser.lua", browser_script())
    local function browser_job(paths, relative, complete)
        local lines = { "id=6f1c", "mode=separate", "position=start", "send=s", relative and "relative=1" or nil }
        lines[#lines + 1] = "exportWidth=1920"
        lines[#lines + 1] = "exportHeight=1080"
        for _, p in ipairs(paths) do
            lines[#lines + 1] = "layer=" .. p .. "\tA\t0\t0\t1\t1"
        end
        return table.concat(lines, "\n") .. "\n" .. (complete and "complete=1\n" or "")
    end
    local s = run({ dir = dir, file = dir .. "/Tessaloom-Browser.lua", globals = { TESSALOOM_COMMS_DIR = false },
        jobs = {
            browser_job({ "Tessaloom-Resolve/a.mov" }, true, false),
            browser_job({ "Tessaloom-Resolve/a.mov" }, true, true),
            browser_job({ "Tessaloom-Resolve/../a.mov" }, true, true),
            browser_job({ "Tessaloom-Resolve/a.mov" }, false, true),
            browser_job({ "Tessaloom-Resolve//a.mov" }, true, true),
            browser_job({ "Other/a.mov" }, true, true),
        },
        on_sleep = function(s, n)
            if n == 2 then
                s.incomplete_left = read(s.dir .. "/job.txt") ~= nil
            end
        end })
    expect(s.incomplete_left, "incomplete job left alone")
    equal(s.printed[1], "[Tessaloom] Resolve bridge running (v5). Comms: " .. dir)
    equal(#s.executed, 0, "browser mode creates no folder")
    equal(s.results[1].ok, "1", "complete job")
    contains(s.fake.log, "MediaPool.ImportMedia({" .. string.format("%q", dir .. "/Tessaloom-Resolve/a.mov") .. "})")
    equal(s.results[2].message, "Invalid shared-folder media path.")
    equal(s.results[3].message, "Browser jobs must use shared-folder relative paths.")
    equal(s.results[4].message, "Invalid shared-folder media path.")
    equal(s.results[5].message, "Invalid shared-folder media path.")
    equal(rawget(s.env, "TESSALOOM_BROWSER"), nil, "global cleared")
    remove_tree(dir)
end)

test("browser mode: a bare script name means the current folder; no file, no run", function()
    local s = run({ script = browser_script(), chunkname = "=stdin", globals = { TESSALOOM_COMMS_DIR = false } })
    equal(s.printed[1], "[Tessaloom] Run the saved Tessaloom-Browser.lua with dofile([[full path to the script]]).")
    equal(#s.slept, 0, "no loop")
    remove_tree(s.dir)

    s = run({ script = browser_script(), chunkname = "@Tessaloom-Browser.lua", globals = { TESSALOOM_COMMS_DIR = false },
        dir = ".", on_sleep = function() end })
    equal(s.printed[1], "[Tessaloom] Resolve bridge running (v5). Comms: .")
    os.remove("./heartbeat.txt")
end)

print(passed .. " passed, " .. failed .. " failed")
os.exit(failed == 0 and 0 or 1)
