#include "SoundLayer.h"
uint32_t SL_GetVersion() { return 0x01000000; }
bool SL_Init(int, TSLDevice) { return false; }
void SL_Free() {}
bool SL_IsStarted() { return false; }
int SL_OutputRate() { return 44100; }
TSLError SL_ErrorGetCode() { return TSLError::NotStarted; }
std::string SL_ErrorText() { return ""; }
HSAMPLE SL_SampleLoadFile(const std::string&, int64_t, int64_t, int, uint32_t) { return 0; }
HSAMPLE SL_SampleLoadMemory(const void*, int64_t, int, uint32_t) { return 0; }
bool SL_SampleFree(HSAMPLE) { return false; }
bool SL_SampleGetInfo(HSAMPLE, TSLSampleInfo&) { return false; }
bool SL_SampleSetInfo(HSAMPLE, const TSLSampleInfo&) { return false; }
HCHANNEL SL_SampleGetChannel(HSAMPLE, bool) { return 0; }
int SL_SampleChannelCount(HSAMPLE) { return 0; }
HSTREAM SL_StreamCreateFile(const std::string&, int64_t, int64_t, uint32_t) { return 0; }
HSTREAM SL_StreamCreateMemory(const void*, int64_t, uint32_t) { return 0; }
bool SL_StreamFree(HSTREAM) { return false; }
HMUSIC SL_MusicLoad(const void*, int64_t, uint32_t) { return 0; }
bool SL_MusicFree(HMUSIC) { return false; }
bool SL_ChannelPlay(HCHANNEL, bool) { return false; }
bool SL_ChannelStop(HCHANNEL) { return false; }
bool SL_ChannelIsPlaying(HCHANNEL) { return false; }
bool SL_ChannelSetVolume(HCHANNEL, float) { return false; }
bool SL_ChannelGetVolume(HCHANNEL, float&) { return false; }
void SL_Mix(int16_t* out, int frames) { for (int i = 0; i < frames * 2; ++i) out[i] = 0; }
