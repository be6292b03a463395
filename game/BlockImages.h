// The block pictures that draw the map characters, looked up by name ("@1",
// "*U", "!2"). The game keeps them in the global image collection; the rules
// only need the few calls below, so they reach the pictures through this
// small interface, and tests and tools can hand in pictures of their own.
#pragma once

#include <map>
#include <memory>
#include <string>

class TImage;

class TBlockImages {
public:
    virtual ~TBlockImages() = default;
    // Forgets every picture.
    virtual void Clear() = 0;
    // Loads the list section of an INI file (read through the stream opener).
    virtual void Load(const std::string& iniFile, const std::string& section) = 0;
    // The named picture, or null after the status entry "Image not found! (name).".
    virtual TImage* FindImage(const std::string& name) = 0;
    // Whether a picture of that name exists (no log entry).
    virtual bool Exists(const std::string& name) = 0;
};

// A plain name -> picture table; names ignore letter case. Load reads the
// "file,name" lines of the list section itself.
class TSimpleBlockImages : public TBlockImages {
public:
    TSimpleBlockImages();
    ~TSimpleBlockImages() override;
    void Clear() override;
    void Load(const std::string& iniFile, const std::string& section) override;
    TImage* FindImage(const std::string& name) override;
    bool Exists(const std::string& name) override;
    // Stores a picture under a name (replacing one of the same name).
    void Add(const std::string& name, std::unique_ptr<TImage> image);
    // Stores a black strip of frameCount frames of 32 x 32 pixels.
    void AddStrip(const std::string& name, int frameCount);
    int Count() const { return static_cast<int>(Images.size()); }

private:
    std::map<std::string, std::unique_ptr<TImage>> Images;  // key: upper-case name
};

// The game's global image collection (ImageCollection) seen through this
// interface; everything it does is the collection's own.
class TCollectionBlockImages : public TBlockImages {
public:
    void Clear() override;
    void Load(const std::string& iniFile, const std::string& section) override;
    TImage* FindImage(const std::string& name) override;
    bool Exists(const std::string& name) override;
};

// The block pictures the game draws with: the global image collection,
// unless a tool or test puts another table in (null: blank placeholders).
extern TBlockImages* BlockImages;
