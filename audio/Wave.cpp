/*
 * Loads one sound effect as a sound-layer sample, then plays and retunes it through the sample
 * handle fWave. The constructor uses the stream opener's file info to choose how the bytes reach
 * the layer. Every later method works on fWave and achieves nothing when it is 0. The setters
 * change only the defaults that new channels receive.
 */
#include "Wave.h"

#include "Logger.h"
#include "QVStream.h"

TWave::TWave(const std::string& fileName, bool looped, int max) {
    const std::string src = "WaveUnit, TWave.Create";
    // SL_SAMPLE_OVER_POS is always set, so Play never runs out of channels: the channel that has
    // played longest is taken over.
    const uint32_t flags = SL_SAMPLE_OVER_POS | (looped ? SL_SAMPLE_LOOP : 0u);
    TQVFileInfo info;
    // Without a StreamOpener the info keeps its default values.
    if (StreamOpener) info = StreamOpener->GetFileInfo(fileName);
    if (!info.Compressed) {
        Log->Debug("Not compressed", src);
        // A resource found nowhere has no file name and no size: the load fails.
        if (!info.FileName.empty() && info.Size >= 0)
            fWave = SL_SampleLoadFile(DiskFileName(info.FileName), info.Position, info.Size, max, flags);
    } else {
        Log->Debug("Compressed", src);
        try {
            std::unique_ptr<TStream> stream = StreamOpener->OpenStream(fileName);
            Buffer = stream->ReadAll();
            BufferSize = static_cast<int32_t>(Buffer.size());
            // Buffer stays a member for the life of the wave, next to the sample loaded from it.
            fWave = SL_SampleLoadMemory(Buffer.data(), BufferSize, max, flags);
        } catch (const std::exception& e) {
            // A damaged compressed entry fails this one load.
            Log->Error(e.what(), src);
            fWave = 0;
        }
    }
    if (fWave == 0)
        Log->Error("Audio: Loading " + fileName + " failed", src);
    else
        Log->Debug("Audio: Loading " + fileName + " was successful. (fWave=" + std::to_string(fWave) + ")", src);
}

TWave::~TWave() {
    if (fWave != 0) SL_SampleFree(fWave);
    Buffer.clear();
    Log->Status("Audio: Wave freed.", "WaveUnit, TWave.Destroy");
}

void TWave::Play() {
    if (fWave == 0) return;
    // onlyNew false allows take-over; a 0 result makes SL_ChannelPlay fail, and that failure is
    // logged below.
    HCHANNEL channel = SL_SampleGetChannel(fWave, false);
    if (!SL_ChannelPlay(channel, false)) Log->Error("Audio: Could not play sample!", "WaveUnit, TWave.Play");
}

void TWave::SetVolume(float volume) {
    TSLSampleInfo info;
    // Read, change one field, write back, so the other defaults stay as they were; an unknown or 0
    // handle stops here.
    if (!SL_SampleGetInfo(fWave, info)) return;
    info.Volume = volume;
    SL_SampleSetInfo(fWave, info);
}

void TWave::SetPan(float pan) {
    TSLSampleInfo info;
    if (!SL_SampleGetInfo(fWave, info)) return;
    info.Pan = pan;
    SL_SampleSetInfo(fWave, info);
}

void TWave::SetFrequency(int frequency) {
    TSLSampleInfo info;
    if (!SL_SampleGetInfo(fWave, info)) return;
    info.Frequency = frequency;
    SL_SampleSetInfo(fWave, info);
}
