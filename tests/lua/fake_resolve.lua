-- A stand-in for the video editor's scripting API, as much of it as the
-- bridge calls. Every call is recorded as "Kind.Method(arguments)", and any
-- call can be made to raise or to answer nil:
--   fake.fail["Timeline.AddTrack"] = "raise" | "nil"
local Fake = {}

local function describe(value)
    if type(value) == "string" then
        return string.format("%q", value)
    end
    if type(value) == "table" then
        if value.kind then
            return value.kind
        end
        local parts = {}
        for i, v in ipairs(value) do
            parts[i] = describe(v)
        end
        local keys = {}
        for k in pairs(value) do
            if type(k) == "string" then
                keys[#keys + 1] = k
            end
        end
        table.sort(keys)
        for _, k in ipairs(keys) do
            parts[#parts + 1] = k .. "=" .. describe(value[k])
        end
        return "{" .. table.concat(parts, ",") .. "}"
    end
    return tostring(value)
end

local function file_exists(path)
    local file = io.open(path, "rb")
    if file then
        file:close()
        return true
    end
    return false
end

function Fake.new(options)
    options = options or {}
    local fake = { log = {}, fail = options.fail or {}, placed = {}, on_call = options.on_call }
    fake.project = options.project
    if fake.project == nil then
        fake.project = { name = "Race day", settings = {} }
    end
    fake.timeline = options.timeline
    if fake.timeline == nil then
        fake.timeline = {
            name = "Main edit", start = 86400, timecode = "01:00:00:00", tracks = { { name = "V1" } },
            settings = { timelineFrameRate = "25", timelineResolutionWidth = "1920", timelineResolutionHeight = "1080" },
        }
    end

    local function object(kind, methods)
        local instance = { kind = kind }
        for name, body in pairs(methods) do
            instance[name] = function(self, ...)
                local args = { ... }
                local shown = {}
                for i = 1, select("#", ...) do
                    shown[i] = describe(args[i])
                end
                local entry = kind .. "." .. name .. "(" .. table.concat(shown, ", ") .. ")"
                fake.log[#fake.log + 1] = entry
                if fake.on_call then
                    fake.on_call(entry)
                end
                local failure = fake.fail[kind .. "." .. name]
                if failure == "raise" then
                    error(kind .. "." .. name .. " failed")
                elseif failure == "nil" then
                    return nil
                end
                return body(self, ...)
            end
        end
        return instance
    end

    local function folder(name)
        local f
        f = object("Folder", {
            GetName = function() return name end,
            GetSubFolderList = function() return f.children end,
        })
        f.children = {}
        return f
    end

    local root = folder("Master")
    for _, name in ipairs(options.bins or {}) do
        table.insert(root.children, folder(name))
    end
    fake.root = root

    local function pool_item(path)
        local item
        item = object("MediaPoolItem", {
            GetClipProperty = function(_, key)
                if key == "File Path" then
                    return options.shown_path and options.shown_path(path) or path
                end
                return nil
            end,
            SetClipProperty = function(_, key, value)
                item.properties[key] = value
                return true
            end,
        })
        item.path = path
        item.properties = {}
        return item
    end

    local function timeline_item(info)
        local placed
        placed = object("TimelineItem", {
            SetProperty = function(_, key, value)
                placed.properties[key] = value
                return true
            end,
        })
        placed.info = info
        placed.properties = {}
        return placed
    end

    local pool = object("MediaPool", {
        GetRootFolder = function() return root end,
        AddSubFolder = function(_, parent, name)
            local child = folder(name)
            table.insert(parent.children, child)
            return child
        end,
        SetCurrentFolder = function(_, f)
            fake.current_folder = f
            return true
        end,
        ImportMedia = function(_, paths)
            local items = {}
            for _, path in ipairs(paths) do
                if file_exists(path) then
                    items[#items + 1] = pool_item(path)
                end
            end
            if options.import_order == "reverse" then
                local reversed = {}
                for i = #items, 1, -1 do
                    reversed[#reversed + 1] = items[i]
                end
                items = reversed
            end
            fake.imported = items
            return items
        end,
        AppendToTimeline = function(_, infos)
            local items = {}
            for i, info in ipairs(infos) do
                items[i] = timeline_item(info)
                fake.placed[#fake.placed + 1] = items[i]
            end
            return items
        end,
    })

    local function tracks() return fake.timeline.tracks end

    local timeline = object("Timeline", {
        GetName = function() return fake.timeline.name end,
        GetSetting = function(_, key) return fake.timeline.settings[key] end,
        GetStartFrame = function() return fake.timeline.start end,
        GetCurrentTimecode = function() return fake.timeline.timecode end,
        GetTrackCount = function(_, kind) return kind == "video" and #tracks() or 0 end,
        AddTrack = function(_, kind)
            if kind ~= "video" then
                return false
            end
            table.insert(tracks(), { name = "" })
            return true
        end,
        SetTrackName = function(_, kind, index, name)
            if kind ~= "video" or not tracks()[index] then
                return false
            end
            tracks()[index].name = name
            return true
        end,
        DeleteTrack = function(_, kind, index)
            if kind ~= "video" or not tracks()[index] then
                return false
            end
            table.remove(tracks(), index)
            return true
        end,
    })

    local project = object("Project", {
        GetName = function() return fake.project.name end,
        GetMediaPool = function() return pool end,
        GetCurrentTimeline = function()
            if fake.timeline then
                return timeline
            end
            return nil
        end,
        GetSetting = function(_, key) return fake.project.settings[key] end,
    })

    local manager = object("ProjectManager", {
        GetCurrentProject = function()
            if fake.project then
                return project
            end
            return nil
        end,
    })

    fake.handle = object("Resolve", {
        GetProjectManager = function() return manager end,
    })

    -- The log entries that begin with `prefix`, in order.
    function fake.calls(prefix)
        local found = {}
        for _, entry in ipairs(fake.log) do
            if entry:sub(1, #prefix) == prefix then
                found[#found + 1] = entry
            end
        end
        return found
    end

    return fake
end

return Fake
