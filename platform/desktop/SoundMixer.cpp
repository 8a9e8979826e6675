/*
 * Makes the samples once, up front, and then plays them as voices, each a read position into one
 * of those buffers. SDL calls Callback on its own audio thread, which hands the output buffer to
 * Mix, while Play, Stop and the setters run on the caller's thread. The mutex guards the voice
 * list, volume and mute between the two. The sample map is filled in the constructor and not
 * changed afterwards, so voices can point into it.
 */
#include "platform/desktop/SoundMixer.h"

#include <SDL.h>

#include <algorithm>

#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/desktop/SoundSynth.h"

SoundMixer::SoundMixer() {
    for (const std::string& name : SoundSynth::Names()) sounds[name] = SoundSynth::Make(name, kRate);
}

SoundMixer::~SoundMixer() {
    // Closing the device ends the callbacks, so this must come before the members that Mix uses
    // are destroyed.
    if (device) SDL_CloseAudioDevice(device);
}

static void Callback(void* user, Uint8* stream, int len) {
    // SDL gives the length in bytes and a stereo float frame takes 8, so 8192 bytes are 1024
    // frames.
    static_cast<SoundMixer*>(user)->Mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

bool SoundMixer::Open(Log& log) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log.Info(std::string("sound: no audio (") + SDL_GetError() + "); playing silent");
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = Callback;
    want.userdata = this;
    // Allowing no changes makes SDL convert to the hardware format itself, so Mix can rely on
    // stereo floats at kRate.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        log.Info(std::string("sound: no audio device (") + SDL_GetError() + "); playing silent");
        return false;
    }
    // SDL opens devices paused; no callback comes until this call.
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SoundMixer::Attach(Audio& audio, Log& log) {
    audio.backendPlay = [this, &log](const std::string& sound, bool loop) {
        int id = Play(sound, loop);
        if (id < 0) log.Info("sound: no sound '" + sound + "'");
        // An unknown sound becomes 0, the same as a one-shot, and Stop ignores 0.
        return std::max(0, id);
    };
    audio.backendStop = [this](int voice) { Stop(voice); };
}

int SoundMixer::Play(const std::string& sound, bool loop) {
    auto it = sounds.find(sound);
    if (it == sounds.end() || it->second.empty()) return -1;
    std::lock_guard<std::mutex> lock(mutex);
    if (static_cast<int>(voices.size()) >= kMaxVoices) {
        // Voices are appended in order, so the first one-shot found is the oldest. Loops are not
        // evicted; if they fill all the slots, the new sound is dropped.
        auto oldest = std::find_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.loop; });
        if (oldest == voices.end()) return 0;
        voices.erase(oldest);
    }
    int id = loop ? nextId++ : 0;
    voices.push_back({&it->second, 0, loop, id, 1.0f});
    return id;
}

void SoundMixer::Stop(int voice) {
    if (voice <= 0) return;
    std::lock_guard<std::mutex> lock(mutex);
    voices.erase(std::remove_if(voices.begin(), voices.end(), [voice](const Voice& v) { return v.id == voice; }), voices.end());
}

void SoundMixer::SetVolume(float v) {
    std::lock_guard<std::mutex> lock(mutex);
    volume = std::clamp(v, 0.0f, 1.0f);
}

void SoundMixer::SetMuted(bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    muted = on;
}

int SoundMixer::Voices() {
    std::lock_guard<std::mutex> lock(mutex);
    return static_cast<int>(voices.size());
}

void SoundMixer::Mix(float* out, int frames) {
    std::fill(out, out + 2 * frames, 0.0f);
    std::lock_guard<std::mutex> lock(mutex);
    float master = muted ? 0.0f : volume;
    for (Voice& v : voices) {
        const std::vector<float>& s = *v.samples;
        for (int i = 0; i < frames; i++) {
            // The wrap to 0 needs at least one sample, which holds because Play refuses empty
            // sounds.
            if (v.at >= s.size()) {
                if (!v.loop) break;
                v.at = 0;
            }
            float x = s[v.at++] * v.gain * master;
            out[2 * i] += x;
            out[2 * i + 1] += x;
        }
    }
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](const Voice& v) { return !v.loop && v.at >= v.samples->size(); }),
                 voices.end());
    // Voices simply add up: two at 0.72 make 1.44, which is cut to 1.
    for (int i = 0; i < 2 * frames; i++) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}
