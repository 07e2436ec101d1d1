-- A new session: a track with the plug-in, the factory program
-- "Kick / Low 808 Under" chosen as the host's preset menu chooses it, TUNE set to
-- 70 Hz, saved and closed. Argument: the session folder.
local dir = arg[1]
AudioEngine:set_backend("None (Dummy)", "", "")
create_session(dir, "reopen", 48000)

local track = Session:new_audio_track(1, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Grovane Corvelle Effect", ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "the plug-in is not in the host's plug-in list")
assert(track:add_processor_by_index(proc, 0, nil, true) == 0)
local plug = proc:to_insert():plugin(0)
sleep(1)

assert(plug:load_preset(plug:preset_by_label("Kick / Low 808 Under")))
sleep(1)
-- TUNE is the fourth parameter; the host sets it normalised.
ARDOUR.LuaAPI.set_processor_param(proc, 3, ((70 - 40) / 40) ^ 0.78651816)
sleep(1)
Session:save_state("", false, false, false, false, false)
close_session()
