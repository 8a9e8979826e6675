#pragma once
// Mixes the synthesised sounds for SDL2's audio device. Without a device (no sound card) the
// game plays silent; Mix still works, which the tests use.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class Audio;
class Log;

class SoundMixer {
public:
    static constexpr int kRate = 44100;
    static constexpr int kMaxVoices = 24;

    SoundMixer();  // makes every sound
    ~SoundMixer();
    SoundMixer(const SoundMixer&) = delete;
    SoundMixer& operator=(const SoundMixer&) = delete;

    // The default output device. False, with one log line, when there is none.
    bool Open(Log& log);
    bool IsOpen() const { return device != 0; }
    // Audio::Play and Audio::Stop reach this mixer.
    void Attach(Audio& audio, Log& log);

    // A voice id for a loop, 0 for a one-shot, -1 for an unknown sound.
    int Play(const std::string& sound, bool loop);
    void Stop(int voice);
    void SetVolume(float v);
    void SetMuted(bool on);
    bool Muted() const { return muted; }
    int Voices();

    // Interleaved stereo; one-shots that end are dropped.
    void Mix(float* out, int frames);

private:
    struct Voice {
        const std::vector<float>* samples;
        size_t at;
        bool loop;
        int id;
        float gain;
    };

    std::map<std::string, std::vector<float>> sounds;
    std::vector<Voice> voices;
    std::mutex mutex;
    uint32_t device = 0;
    int nextId = 1;
    float volume = 0.8f;
    bool muted = false;
};
