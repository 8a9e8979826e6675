/*
 * Starts the clip on enable and keeps the returned voice, so that disabling can stop it.
 */
#include "platform/AudioSource.h"

#include "platform/Game.h"

void AudioSource::Fields(FieldVisitor& v) {
    v.Field("clip", clip);
    v.Field("loop", loop);
    v.Field("volume", volume);
}

void AudioSource::OnEnable() {
    if (!clip.empty()) {
        voice = GetGame().audio.Play(clip, loop, GetGame().time.time);
    }
}

void AudioSource::OnDisable() {
    // 0 means no voice to stop.
    if (voice != 0) {
        GetGame().audio.Stop(voice);
        voice = 0;
    }
}
