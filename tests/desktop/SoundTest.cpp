// Synthesised sounds, the mixer's voices, and the volume and mute settings file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/desktop/SoundMixer.h"
#include "platform/desktop/SoundSettings.h"
#include "platform/desktop/SoundSynth.h"

// Plays sounds without a sound card: the mixer cases start voices with Play and then pull frames
// out by hand, so a voice's time moves only as far as the frames asked for. The device case
// changes SDL_AUDIODRIVER for the whole process and unsets it at its end. The settings cases work
// on a real directory under the temp path, named with the process id so that runs side by side
// stay apart.
TEST(SoundSynthTest, EverySoundIsAudibleBoundedAndTheSameEachTime) {
    const int rate = SoundMixer::kRate;
    for (const std::string& name : SoundSynth::Names()) {
        std::vector<float> s = SoundSynth::Make(name, rate);
        ASSERT_FALSE(s.empty()) << name;
        float peak = 0;
        for (float v : s) {
            // std::max keeps the old peak when compared with a NaN, so the bounds below would miss
            // one; it has to be caught here.
            ASSERT_TRUE(std::isfinite(v)) << name;
            peak = std::max(peak, std::fabs(v));
        }
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
        float seconds = static_cast<float>(s.size()) / rate;
        if (SoundSynth::IsLoop(name)) EXPECT_GT(seconds, 4) << name << " loops long enough not to drone";
        else EXPECT_LT(seconds, 4) << name;
        // The samples are compared exactly, so any noise in a sound must start from the same state
        // on each call.
        EXPECT_EQ(s, SoundSynth::Make(name, rate)) << name;
    }
    EXPECT_TRUE(SoundSynth::IsLoop("crowd"));
    EXPECT_TRUE(SoundSynth::IsLoop("training"));
    EXPECT_TRUE(SoundSynth::Make("no-such-sound", rate).empty());
}

// Mixes the frames, two floats to each, and returns the largest absolute sample. Mixing also moves
// the voices on, so kRate frames serve as one second of waiting.
static float Peak(SoundMixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    m.Mix(out.data(), frames);
    float p = 0;
    for (float v : out) p = std::max(p, std::fabs(v));
    return p;
}

TEST(SoundMixerTest, OneShotsEndLoopsGoOnUntilStopped) {
    SoundMixer m;  // no device: mixed by hand
    EXPECT_EQ(m.Play("click", false), 0);
    EXPECT_GT(Peak(m, 512), 0.05f);
    Peak(m, SoundMixer::kRate);
    EXPECT_EQ(m.Voices(), 0) << "a one-shot is dropped when it ends";

    int loop = m.Play("crowd", true);
    EXPECT_GT(loop, 0);
    for (int i = 0; i < 10; i++) Peak(m, SoundMixer::kRate);
    EXPECT_EQ(m.Voices(), 1) << "ten seconds on, the loop still plays";
    EXPECT_GT(Peak(m, 4096), 0.01f);
    m.Stop(loop);
    EXPECT_EQ(m.Voices(), 0);
    EXPECT_EQ(Peak(m, 512), 0.0f);
    EXPECT_EQ(m.Play("no-such-sound", false), -1);
}

TEST(SoundMixerTest, VolumeScalesAndMuteSilences) {
    SoundMixer m;
    m.SetVolume(1);
    m.Play("kick", false);
    float full = Peak(m, 2048);
    SoundMixer h;
    h.SetVolume(0.5f);
    h.Play("kick", false);
    // Each mixer plays the kick from its first sample, so the peaks compare directly: a full peak
    // of 0.6 must give 0.3, within 0.006.
    EXPECT_NEAR(Peak(h, 2048), full * 0.5f, full * 0.01f);
    // Whatever is left of the first kick must fall silent along with the new one.
    h.SetMuted(true);
    h.Play("kick", false);
    EXPECT_EQ(Peak(h, 2048), 0.0f);
}

TEST(SoundMixerTest, TheGamesAudioReachesTheMixerAndAMissingDeviceIsSilent) {
    std::vector<std::string> lines;
    Log log([&](const std::string& l) { lines.push_back(l); });
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    {
        SoundMixer m;
        EXPECT_FALSE(m.Open(log));
        EXPECT_EQ(lines.size(), 1u) << "one line, then silence";
        Audio audio;
        // Attaching works without an open device: voices still start, count and stop, they are
        // just not heard.
        m.Attach(audio, log);
        int voice = audio.Play("training", true, 0);
        EXPECT_GT(voice, 0);
        EXPECT_EQ(m.Voices(), 1);
        audio.Stop(voice);
        EXPECT_EQ(m.Voices(), 0);
        EXPECT_EQ(audio.Play("whistle", false, 1.5), 0);
    }
    // SDL chooses its driver when the audio subsystem starts, so it must be shut down before
    // another driver name counts.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    {
        SoundMixer m;
        EXPECT_TRUE(m.Open(log)) << "the dummy driver runs the mixer";
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundSettingsTest, MissingIsWrittenBadGivesDefaultsGoodIsRead) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zv-sound-" + std::to_string(::getpid())) / "config";
    // The parent goes too, so Load has to create the directory as well as the file.
    fs::remove_all(dir.parent_path());
    std::vector<std::string> lines;
    Log log([&](const std::string& l) { lines.push_back(l); });

    SoundSettings s = SoundSettings::Load(dir.string(), log);
    EXPECT_FLOAT_EQ(s.volume, 0.8f);
    EXPECT_FALSE(s.muted);
    EXPECT_TRUE(fs::exists(SoundSettings::PathIn(dir.string()))) << "defaults are written";
    EXPECT_TRUE(lines.empty());

    // Both values differ from the defaults, so a Load that fell back to them would fail below.
    s.volume = 0.3f;
    s.muted = true;
    ASSERT_TRUE(s.Save(dir.string(), log));
    SoundSettings back = SoundSettings::Load(dir.string(), log);
    EXPECT_FLOAT_EQ(back.volume, 0.3f);
    EXPECT_TRUE(back.muted);

    // Not JSON, not an object, a volume out of range and a missing field. One bad field rejects
    // the whole file: the last case gives 0.8, not its own 0.5.
    for (const char* bad : {"{ oops", "[]", R"({"volume": 3, "muted": false})", R"({"volume": 0.5})"}) {
        std::ofstream(SoundSettings::PathIn(dir.string())) << bad;
        lines.clear();
        SoundSettings d = SoundSettings::Load(dir.string(), log);
        EXPECT_FLOAT_EQ(d.volume, 0.8f) << bad;
        EXPECT_FALSE(d.muted) << bad;
        EXPECT_EQ(lines.size(), 1u) << bad;
    }
    fs::remove_all(dir.parent_path());
}

TEST(SoundSettingsTest, ACorruptFileIsKeptAsideAndADirectoryGivesTheDefaults) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("zv-sound-aside-" + std::to_string(::getpid())) / "config";
    fs::remove_all(dir.parent_path());
    fs::create_directories(dir);
    std::vector<std::string> lines;
    Log log([&](const std::string& l) { lines.push_back(l); });
    std::string path = SoundSettings::PathIn(dir.string());

    std::ofstream(path) << "{ \"volume\": ";
    SoundSettings s = SoundSettings::Load(dir.string(), log);
    EXPECT_FLOAT_EQ(s.volume, 0.8f);
    int asides = 0;
    // rfind from position 0 can match only at the start of the name, which makes it a prefix test
    // that adds 0 or 1.
    for (const auto& e : fs::directory_iterator(dir)) asides += e.path().filename().string().rfind("sound.json.corrupt-", 0) == 0;
    EXPECT_EQ(asides, 1) << "kept aside, as the profile is";
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << "the defaults are written in its place";
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // With a directory in the file's place there is nothing to read, and Load must still return
    // defaults and log one line.
    fs::remove(path);
    fs::create_directories(path);
    lines.clear();
    SoundSettings d = SoundSettings::Load(dir.string(), log);
    EXPECT_FLOAT_EQ(d.volume, 0.8f);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("is a directory"), std::string::npos) << lines[0];
    fs::remove_all(dir.parent_path());
}
