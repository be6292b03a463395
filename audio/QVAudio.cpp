#include "QVAudio.h"
bool AudioReady = false;
void Init_Audio() {}
void Finalize() { AudioReady = false; }
void QVAudioStart() { AudioReady = false; }
void QVAudioEnd() { Finalize(); }
