-- Runs an installed bridge script inside the fake editor, appending every
-- call the script makes to LOG:
--   luajit e2e_host.lua TESTS_FOLDER SCRIPT LOG
local here, script, log_path = arg[1], arg[2], arg[3]
local Fake = dofile(here .. "/fake_resolve.lua")
local log = assert(io.open(log_path, "ab"))
local fake = Fake.new({ on_call = function(entry)
    log:write(entry, "\n")
    log:flush()
end })
resolve = fake.handle
dofile(script)
log:close()
