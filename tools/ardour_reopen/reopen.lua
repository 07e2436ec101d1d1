-- Reopens the session save.lua made, prints TUNE as the host shows it, saves a
-- snapshot "reopened", then chooses "Kick / Trap Sub Under" and saves "other".
-- Argument: the session folder.
local dir = arg[1]
AudioEngine:set_backend("None (Dummy)", "", "")
load_session(dir, "reopen")
sleep(1)

local function tune(proc)
  local ok
  return 40 + 40 * ARDOUR.LuaAPI.get_processor_param(proc, 3, ok) ^ (1 / 0.78651816)
end

for track in Session:get_tracks():iter() do
  local proc = track:nth_plugin(0)
  local plug = proc:to_insert():plugin(0)
  print(string.format("reopened: TUNE %.2f Hz", tune(proc)))
  sleep(1)
  Session:save_state("reopened", false, false, false, false, false)
  assert(plug:load_preset(plug:preset_by_label("Kick / Trap Sub Under")))
  sleep(1)
  print(string.format("another program: TUNE %.2f Hz", tune(proc)))
  Session:save_state("other", false, false, false, false, false)
end
close_session()
