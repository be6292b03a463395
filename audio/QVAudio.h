// The audio layer: starts and releases the sound layer's output device.
#pragma once

// True after Init_Audio started the device; false at unit start and after Finalize.
extern bool AudioReady;

// Starts the sound layer on the default device at 44100 Hz and logs the outcome
// (source "QVAudio, Init_Audio"). Without a usable device AudioReady stays false
// and the game runs silently.
void Init_Audio();
// Releases the device when AudioReady ("Audio: Shutdown..."); AudioReady := false.
// In its own namespace: the video layer has a Finalize of its own.
namespace QVAudio {
void Finalize();
}

// Unit start and end (the end calls Finalize).
void QVAudioStart();
void QVAudioEnd();
