/*
 * Loads one track through the global StreamOpener and drives it with the sound layer's SL_ calls,
 * each of them skipped while fMusic is 0. MP3 names become looping streams. An uncompressed entry
 * is streamed from its disk file at the entry's position and size, and anything else is first read
 * whole into Buffer. Other names are loaded as module music from Buffer. The destructor frees the
 * handle with the call that matches IsStream.
 */
#include "Music.h"

#include "Logger.h"
#include "QVStream.h"
#include "Toolbox.h"

namespace {

// Reads the whole resource into buffer; false (and an Error entry) when the
// opener cannot find or read it.
bool ReadResource(const std::string& fileName, std::vector<uint8_t>& buffer, const std::string& src) {
    try {
        // A missing opener ends in the same logged failure as a resource that cannot be opened.
        if (!StreamOpener) throw std::runtime_error("OpenStream failed: " + fileName);
        std::unique_ptr<TStream> stream = StreamOpener->OpenStream(fileName);
        buffer = stream->ReadAll();
        return true;
    } catch (const std::exception& e) {
        Log->Error(e.what(), src);
        return false;
    }
}

}  // namespace

TMusic::TMusic(const std::string& fileName) {
    const std::string src = "MusicUnit, TMusic.Create";
    // At least one character must come before ".MP3", so the bare name ".mp3" is loaded as module
    // music.
    if (fileName.size() >= 5 && UpperCase(fileName.substr(fileName.size() - 4)) == ".MP3") {
        IsStream = true;
        TQVFileInfo info;
        // Without an opener, info keeps its default values.
        if (StreamOpener) info = StreamOpener->GetFileInfo(fileName);
        if (!info.Compressed) {
            // Without a file name or a size, no stream is created and fMusic stays 0.
            if (!info.FileName.empty() && info.Size >= 0)
                fMusic = SL_StreamCreateFile(DiskFileName(info.FileName), info.Position, info.Size, SL_SAMPLE_LOOP);
        } else if (ReadResource(fileName, Buffer, src)) {
            BufferSize = static_cast<int32_t>(Buffer.size());
            // The stream reads Buffer while it plays; Buffer lives until the stream is freed.
            fMusic = SL_StreamCreateMemory(Buffer.data(), BufferSize, SL_SAMPLE_LOOP);
        }
    } else {
        IsStream = false;
        if (ReadResource(fileName, Buffer, src)) {
            BufferSize = static_cast<int32_t>(Buffer.size());
            fMusic = SL_MusicLoad(Buffer.data(), BufferSize, SL_MUSIC_RAMPS | SL_SAMPLE_LOOP);
        }
    }
    if (fMusic == 0)
        Log->Error("Audio: Loading " + fileName + " failed", src);
    else
        Log->Status("Audio: Loading " + fileName + " was successful. (fMusic=" + std::to_string(fMusic) + ")", src);
}

TMusic::~TMusic() {
    if (fMusic != 0) {
        if (IsStream)
            SL_StreamFree(fMusic);
        else
            SL_MusicFree(fMusic);
    }
    Buffer.clear();
    Log->Status("Audio: Music freed.", "MusicUnit, TMusic.Destroy");
}

void TMusic::Play() {
    if (fMusic == 0) return;
    SL_ChannelPlay(fMusic, true);
    Log->Status("Audio: Music started.", "MusicUnit, TMusic.Play");
}

void TMusic::Stop() {
    if (fMusic == 0) return;
    SL_ChannelStop(fMusic);
    Log->Status("Audio: Music stopped.", "MusicUnit, TMusic.Stop");
}

void TMusic::SetVolume(float volume) {
    if (fMusic == 0) return;
    if (!(volume >= 0.0f)) volume = 0.0f;  // also NaN
    if (volume > 1.0f) volume = 1.0f;
    SL_ChannelSetVolume(fMusic, volume);
}
