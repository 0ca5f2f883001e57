-- Tessaloom bridge for the video editor. Start it from Workspace -> Scripts ->
-- Tessaloom; it runs until it is stopped or a newer run replaces it. It talks
-- to Tessaloom only through four small files in the comms folder:
-- heartbeat.txt (written here), job.txt (written by Tessaloom), result.txt
-- (written here) and stop.txt (written by Tessaloom).
local VERSION = "5"

local BIN_NAME = "Tessaloom Overlays"
local LOOP_MS = 400
-- A job the sender gave up on long ago must not land on whatever project is
-- open now.
local STALE_SECS = 300

-- Read once and cleared, so that a desktop bridge started later in the same
-- Lua state does not inherit browser mode.
local BROWSER = TESSALOOM_BROWSER == true
TESSALOOM_BROWSER = nil

local WINDOWS = type(package) == "table" and type(package.config) == "string"
    and package.config:sub(1, 1) == "\\"

local function say(text)
    print("[Tessaloom] " .. text)
end

local function clock()
    return math.floor(os.time())
end

-- Only finite numbers count: Lua reads "nan" and "inf" as numbers too.
local function finite(value)
    local n = tonumber(value)
    if n and n == n and n ~= math.huge and n ~= -math.huge then
        return n
    end
    return nil
end

local function num_text(n)
    if n == math.floor(n) and math.abs(n) < 1e15 then
        return string.format("%.0f", n)
    end
    return string.format("%.14g", n)
end

-- Names come from the editor and messages from errors; neither may break a
-- line of the files the application reads line by line.
local function one_line(value)
    return (tostring(value):gsub("[\t\r\n]", " "))
end

local function read_file(path)
    local file = io.open(path, "rb")
    if not file then
        return nil
    end
    local text = file:read("*a")
    file:close()
    return text
end

local function exists(path)
    local file = io.open(path, "rb")
    if file then
        file:close()
        return true
    end
    return false
end

local function write_file(path, text)
    local file = io.open(path, "wb")
    if not file then
        return false
    end
    local written = file:write(text)
    file:close()
    return written ~= nil
end

local function get_handle()
    if resolve then
        return resolve
    end
    if type(bmd) == "table" and bmd.scriptapp then
        local ok, handle = pcall(bmd.scriptapp, "Resolve")
        if ok and handle then
            return handle
        end
    end
    if type(Resolve) == "function" then
        local ok, handle = pcall(Resolve)
        if ok and handle then
            return handle
        end
    end
    return nil
end

local function is_absolute(path)
    if WINDOWS then
        return path:match("^%a:[\\/]") ~= nil or path:match("^[\\/][\\/]") ~= nil
    end
    return path:sub(1, 1) == "/"
end

local function strip_separators(path)
    local stripped = path:gsub("[/\\]+$", "")
    if stripped == "" then
        return path:sub(1, 1) == "\\" and "\\" or ""
    end
    return stripped
end

-- A copy run by hand finds the folder Tessaloom uses when PUBLIC is not an
-- absolute path: the per-user application data folder, never a shared
-- temporary folder where another user could plant jobs.
local function default_comms_dir()
    local public = os.getenv("PUBLIC")
    if public and public ~= "" and is_absolute(public) then
        return strip_separators(public) .. "/tessaloom-resolve"
    end
    local data
    if WINDOWS then
        data = os.getenv("APPDATA")
    else
        data = os.getenv("XDG_DATA_HOME")
        if not (data and data ~= "" and is_absolute(data)) then
            local home = os.getenv("HOME")
            data = home and home ~= "" and is_absolute(home) and (strip_separators(home) .. "/.local/share") or nil
        end
    end
    if not (data and data ~= "" and is_absolute(data)) then
        return nil
    end
    return strip_separators(data) .. "/com.bramo.tessaloom/tessaloom-resolve"
end

local function script_dir()
    local info = type(debug) == "table" and debug.getinfo and debug.getinfo(1, "S")
    local source = info and info.source
    if type(source) ~= "string" or source:sub(1, 1) ~= "@" then
        return nil
    end
    -- A bare file name means the current folder, not the root.
    return source:sub(2):match("^(.*)[/\\]") or "."
end

local function shell_quote(text)
    return "'" .. text:gsub("'", "'\\''") .. "'"
end

local function create_dir(dir)
    if WINDOWS then
        -- cmd expands % and ! even inside quotes; such a folder is left to Tessaloom.
        if dir:find("[\"%%!\r\n]") then
            return
        end
        os.execute('mkdir "' .. dir:gsub("/", "\\") .. '" 2>nul')
    else
        os.execute("mkdir -p -m 700 -- " .. shell_quote(dir) .. " 2>/dev/null")
    end
end

local function make_sleep()
    local have_ffi, ffi = pcall(require, "ffi")
    if have_ffi and type(ffi) == "table" then
        -- Declarations only, each in pcall: a second run in the same Lua
        -- state finds them already declared.
        if WINDOWS then
            pcall(ffi.cdef, "void Sleep(unsigned long milliseconds);")
            local found, fn = pcall(function() return ffi.C.Sleep end)
            if found and fn then
                return function(ms) ffi.C.Sleep(ms) end
            end
        else
            pcall(ffi.cdef, "int poll(void *fds, unsigned long nfds, int timeout);")
            local found, fn = pcall(function() return ffi.C.poll end)
            if found and fn then
                return function(ms) ffi.C.poll(nil, 0, ms) end
            end
        end
    end
    if WINDOWS then
        return function() os.execute("timeout /t 1 /nobreak >nul") end
    end
    return function(ms) os.execute("sleep " .. string.format("%.1f", ms / 1000)) end
end

local function leading_number(value)
    if type(value) == "number" then
        return finite(value)
    end
    if type(value) ~= "string" then
        return nil
    end
    return finite(value:match("^%s*([%d%.]+)"))
end

local function setting(object, key)
    if not object then
        return nil
    end
    return object:GetSetting(key)
end

local function timeline_fps(project, timeline)
    return leading_number(setting(timeline, "timelineFrameRate"))
        or leading_number(setting(project, "timelineFrameRate"))
end

local function timeline_size(project, timeline)
    local width = finite(setting(timeline, "timelineResolutionWidth"))
        or finite(setting(project, "timelineResolutionWidth")) or 1920
    local height = finite(setting(timeline, "timelineResolutionHeight"))
        or finite(setting(project, "timelineResolutionHeight")) or 1080
    return width, height
end

-- The playhead's timecode as an absolute timeline frame; ";" before the
-- frames marks drop-frame counting.
local function timecode_frame(timecode, fps)
    if type(timecode) ~= "string" then
        return nil
    end
    local h, m, s, separator, f = timecode:match("(%d+):(%d+):(%d+)([:;])(%d+)")
    if not h then
        return nil
    end
    local n = math.floor(fps + 0.5)
    local minutes = tonumber(h) * 60 + tonumber(m)
    local frame = (minutes * 60 + tonumber(s)) * n + tonumber(f)
    if separator == ";" then
        frame = frame - math.floor(n / 15) * (minutes - math.floor(minutes / 10))
    end
    return frame
end

local function split_tabs(text)
    local fields, start = {}, 1
    while true do
        local tab = text:find("\t", start, true)
        if not tab then
            fields[#fields + 1] = text:sub(start)
            return fields
        end
        fields[#fields + 1] = text:sub(start, tab - 1)
        start = tab + 1
    end
end

local function parse_job(text)
    local job = { fields = {}, layers = {} }
    for line in text:gmatch("[^\r\n]+") do
        local key, value = line:match("^([^=]+)=(.*)$")
        if key == "layer" then
            local f = split_tabs(value)
            job.layers[#job.layers + 1] = {
                path = f[1], name = f[2] or f[1],
                x = finite(f[3]), y = finite(f[4]), w = finite(f[5]), h = finite(f[6]),
            }
        elseif key then
            job.fields[key] = value
        end
    end
    return job
end

local function valid_shared_path(path)
    if path:sub(1, 18) ~= "Tessaloom-Resolve/" or path:find("[\\:\r\n\t%z]") or path:find("//", 1, true) then
        return false
    end
    for part in path:gmatch("[^/]+") do
        if part == "." or part == ".." then
            return false
        end
    end
    return true
end

local function check_browser_job(job, dir)
    if job.fields.relative ~= "1" then
        return "Browser jobs must use shared-folder relative paths."
    end
    for _, layer in ipairs(job.layers) do
        if not valid_shared_path(layer.path) then
            return "Invalid shared-folder media path."
        end
    end
    for _, layer in ipairs(job.layers) do
        layer.path = dir .. "/" .. layer.path
    end
    return nil
end

local function is_stale(job)
    local id = job.fields.id and job.fields.id:match("^%s*(%d+)%s*$")
    local ms = id and tonumber(id)
    return ms ~= nil and ms / 1000 < clock() - STALE_SECS
end

local function current_bin(pool)
    local root = pool:GetRootFolder()
    local folders = root and root:GetSubFolderList()
    if type(folders) == "table" then
        for _, folder in ipairs(folders) do
            if folder:GetName() == BIN_NAME then
                return folder
            end
        end
    end
    return pool:AddSubFolder(root, BIN_NAME) or root
end

local function normal_path(path)
    return (tostring(path or ""):gsub("\\", "/"):lower())
end

-- The import guarantees no order: items are matched to layers by file path,
-- and the import order is kept only when some layer finds no item.
local function pair_items(items, layers)
    local by_path, used, ordered = {}, {}, {}
    for index, item in ipairs(items) do
        local path = item:GetClipProperty("File Path")
        if type(path) == "string" then
            local key = normal_path(path)
            by_path[key] = by_path[key] or {}
            table.insert(by_path[key], index)
        end
    end
    for i, layer in ipairs(layers) do
        local found
        for _, index in ipairs(by_path[normal_path(layer.path)] or {}) do
            if not used[index] then
                found = index
                break
            end
        end
        if not found then
            return items
        end
        used[found] = true
        ordered[i] = items[found]
    end
    return ordered
end

local function add_tracks(state)
    local infos = {}
    for i = 1, state.n do
        state.timeline:AddTrack("video")
        local name = state.layers[i].name
        if name == nil or name == "" then
            name = state.single and "Tessaloom Overlay" or ("Layer " .. i)
        end
        state.timeline:SetTrackName("video", state.existing + i, name)
        infos[i] = {
            mediaPoolItem = state.items[i],
            trackIndex = state.existing + i,
            recordFrame = state.frame,
            mediaType = 1,
        }
    end
    return state.pool:AppendToTimeline(infos)
end

local function remove_new_tracks(timeline, existing)
    local counted, count = pcall(function() return timeline:GetTrackCount("video") end)
    count = counted and finite(count) or existing
    for index = count, existing + 1, -1 do
        pcall(function() timeline:DeleteTrack("video", index) end)
    end
end

local function place(item, layer, state)
    local cx, cy = layer.x + layer.w / 2, layer.y + layer.h / 2
    item:SetProperty("ZoomGang", false)
    item:SetProperty("Scaling", 1)
    item:SetProperty("ZoomX", state.zx)
    item:SetProperty("ZoomY", state.zy)
    item:SetProperty("Pan", (cx - 0.5) * state.width)
    item:SetProperty("Tilt", (0.5 - cy) * state.height)
end

local Bridge = {}
Bridge.__index = Bridge

function Bridge:record_frame(job, timeline, fps)
    local fields = job.fields
    local frame = finite(timeline:GetStartFrame()) or 0
    if fields.position == "playhead" then
        local given = finite(fields.recordFrame)
        if given then
            frame = given
        elseif fields.send and fields.send ~= "" and fields.send == self.last_send then
            frame = self.last_frame
        else
            frame = timecode_frame(timeline:GetCurrentTimecode(), fps) or frame
        end
    end
    -- One send arrives as several jobs; "playhead" means where it stood when
    -- the send began, even if the user scrubs meanwhile.
    self.last_send, self.last_frame = fields.send, frame
    return frame
end

function Bridge:process(job)
    if self.browser then
        local refused = check_browser_job(job, self.dir)
        if refused then
            return false, refused
        end
    elseif is_stale(job) then
        return false, "This job was sent more than five minutes ago and nobody waits for it any more. Nothing was placed."
    end
    local manager = self.handle:GetProjectManager()
    local project = manager and manager:GetCurrentProject()
    if not project then
        return false, "No project is open in DaVinci Resolve."
    end
    local pool = project:GetMediaPool()
    local timeline = project:GetCurrentTimeline()
    if not timeline then
        return false, "No timeline is open. Open a timeline and try again."
    end
    local fps = timeline_fps(project, timeline) or 30
    local width, height = timeline_size(project, timeline)
    local export_w = finite(job.fields.exportWidth) or width
    local export_h = finite(job.fields.exportHeight) or height
    local frame = self:record_frame(job, timeline, fps)
    local layers = job.layers
    if #layers == 0 then
        return false, "No layers to import."
    end
    pool:SetCurrentFolder(current_bin(pool))
    local paths = {}
    for i, layer in ipairs(layers) do
        paths[i] = layer.path
    end
    local imported = pool:ImportMedia(paths)
    local count = type(imported) == "table" and #imported or 0
    if count ~= #paths then
        return false, "Resolve imported " .. count .. " of " .. #paths .. " overlay file(s). Nothing was placed."
    end
    local items = pair_items(imported, layers)
    -- Layers carry straight alpha; the editor's default would fringe their edges.
    for _, item in ipairs(items) do
        pcall(function() item:SetClipProperty("Alpha mode", "Straight") end)
    end
    local existing = finite(timeline:GetTrackCount("video")) or 0
    local single = job.fields.mode ~= "separate"
    local state = {
        timeline = timeline, pool = pool, items = items, layers = layers, frame = frame,
        existing = existing, single = single, n = single and 1 or #items,
    }
    local appended, placed = pcall(add_tracks, state)
    if not appended or type(placed) ~= "table" or #placed == 0 then
        remove_new_tracks(timeline, existing)
        local detail = appended and "" or " (" .. tostring(placed) .. ")"
        return false, "Imported the files but could not place them on the timeline." .. detail
    end
    state.zx = export_w > 0 and width / export_w or 1
    state.zy = export_h > 0 and height / export_h or 1
    state.width, state.height = width, height
    for i, item in ipairs(placed) do
        local layer = single and layers[1] or layers[i]
        if layer and layer.x and layer.y and layer.w and layer.h then
            pcall(place, item, layer, state)
        end
    end
    local n = state.n
    local where = n == 1 and ("video track " .. (existing + 1))
        or ("video tracks " .. (existing + 1) .. "-" .. (existing + n))
    return true, "Added " .. #placed .. " overlay layer(s) on " .. where
        .. ", above your " .. existing .. " existing track(s).", frame
end

function Bridge:timeline_lines(lines, project, timeline)
    lines[#lines + 1] = "timeline=" .. one_line(timeline:GetName() or "")
    local fps = timeline_fps(project, timeline)
    lines[#lines + 1] = "fps=" .. (fps and string.format("%.14g", fps) or "")
    local width, height = timeline_size(project, timeline)
    lines[#lines + 1] = "width=" .. num_text(width)
    lines[#lines + 1] = "height=" .. num_text(height)
    lines[#lines + 1] = "videoTracks=" .. num_text(finite(timeline:GetTrackCount("video")) or 0)
    lines[#lines + 1] = "startFrame=" .. num_text(finite(timeline:GetStartFrame()) or 0)
end

function Bridge:project_lines(lines)
    local manager = self.handle:GetProjectManager()
    local project = manager and manager:GetCurrentProject()
    if not project then
        return
    end
    lines[#lines + 1] = "project=" .. one_line(project:GetName() or "")
    local timeline = project:GetCurrentTimeline()
    if timeline then
        self:timeline_lines(lines, project, timeline)
        lines[#lines + 1] = "hasTimeline=1"
    else
        lines[#lines + 1] = "hasTimeline=0"
    end
end

-- A failing editor call still leaves ts, version and owner, so the bridge
-- never looks stopped while it runs.
function Bridge:write_heartbeat()
    local lines = { "ts=" .. num_text(clock()), "version=" .. VERSION, "owner=" .. self.owner }
    local described = pcall(self.project_lines, self, lines)
    if not described then
        local kept = {}
        for i = 1, #lines do
            if lines[i]:match("^project=") then
                break
            end
            kept[i] = lines[i]
        end
        lines = kept
    end
    local text = table.concat(lines, "\n") .. "\n"
    -- Written in place, a reader would now and then catch the file empty and
    -- take the bridge for stopped; a rename swaps it whole where it can.
    if not WINDOWS then
        local part = self.heartbeat_path .. ".part"
        if write_file(part, text) and os.rename(part, self.heartbeat_path) then
            return
        end
        os.remove(part)
    end
    write_file(self.heartbeat_path, text)
end

function Bridge:superseded()
    local text = read_file(self.heartbeat_path)
    local other = text and text:match("owner=([^\r\n]*)")
    if not other or other == "" or other == self.owner then
        return false
    end
    local started = tonumber(other:match("^%d+") or "0") or 0
    return started > self.started or (started == self.started and other > self.owner)
end

function Bridge:write_result(id, ok, message, frame)
    local text = "id=" .. one_line(id or "") .. "\nok=" .. (ok and "1" or "0")
        .. "\nmessage=" .. one_line(message or "") .. "\nframe=" .. (frame and num_text(frame) or "") .. "\n"
    local part = self.result_path .. ".part"
    if not write_file(part, text) then
        return
    end
    os.remove(self.result_path)
    os.rename(part, self.result_path)
end

function Bridge:take_job()
    local text = read_file(self.job_path)
    if not text or (self.browser and text:sub(-12) ~= "\ncomplete=1\n") then
        return
    end
    os.remove(self.job_path)
    local job = parse_job(text)
    local ran, ok, message, frame = pcall(self.process, self, job)
    if not ran then
        ok, message, frame = false, "Bridge error: " .. tostring(ok), nil
    end
    if not ok then
        frame = nil
    end
    pcall(self.write_heartbeat, self)
    self:write_result(job.fields.id, ok, message, frame)
    say("job " .. one_line(job.fields.id or "?") .. ": " .. (ok and "OK" or "FAIL") .. " - " .. one_line(message or ""))
end

function Bridge:run()
    local sleep = make_sleep()
    while true do
        if self:superseded() then
            say("A newer bridge has started. This one is exiting.")
            return
        end
        pcall(self.write_heartbeat, self)
        self:take_job()
        if exists(self.stop_path) then
            os.remove(self.stop_path)
            say("Stop requested. Bridge exiting.")
            return
        end
        sleep(LOOP_MS)
    end
end

local function comms_dir()
    if BROWSER then
        return script_dir(), "Run the saved Tessaloom-Browser.lua with dofile([[full path to the script]])."
    end
    if type(TESSALOOM_COMMS_DIR) == "string" and TESSALOOM_COMMS_DIR ~= "" then
        return TESSALOOM_COMMS_DIR
    end
    return default_comms_dir(), "No comms folder: HOME is not set. Install the bridge from Tessaloom and run it again."
end

local function main()
    local handle = get_handle()
    if not handle then
        say("Could not get the Resolve scripting handle.")
        say("Run this from DaVinci Resolve: Workspace -> Scripts -> Tessaloom.")
        return
    end
    local dir, missing = comms_dir()
    if not dir then
        say(missing)
        return
    end
    local started = clock()
    local token = tostring({}):gsub("^[^:]*:%s*", ""):gsub("^0[xX]", ""):gsub("[^%x]", ""):lower()
    local bridge = setmetatable({
        handle = handle, browser = BROWSER, dir = dir, started = started,
        owner = started .. "-" .. (token ~= "" and token or "0"),
        heartbeat_path = dir .. "/heartbeat.txt", job_path = dir .. "/job.txt",
        result_path = dir .. "/result.txt", stop_path = dir .. "/stop.txt",
    }, Bridge)
    if not BROWSER then
        create_dir(dir)
    end
    -- A stop request left by the installer was meant for the previous run.
    os.remove(bridge.stop_path)
    say("Resolve bridge running (v" .. VERSION .. "). Comms: " .. dir)
    say("Leave this running while you send overlays from Tessaloom. Re-run to restart.")
    bridge:run()
end

main()
