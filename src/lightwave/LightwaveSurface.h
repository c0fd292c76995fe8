#pragma once
#include <cstdint>
#include <string>

#include "lightwave/ChunkValue.h"

// A texture block of a SURF chunk: started by CTEX or TTEX (whose value is the mapping kind,
// "Planar Image Map" and the like), filled by the TFLG, TSIZ, TCTR, TCLR and TIMG sub-chunks that
// follow it.
class LightwaveTexture : public ChunkValue {
public:
    // Copies the kind name.
    bool parse(ByteReader bytes) override;

    std::string kindName;
    NameValue imageName;
    WordValue flags;
    VectorValue size;
    VectorValue centre;
    IgnoredValue colour;
    uint8_t hasImage = 0;
};

// The body of a SURF chunk: its name and the few sub-chunks the show uses (colour,
// transparency, colour texture, transparency texture); all other sub-chunks are skipped.
class LightwaveSurface : public ChunkValue {
public:
    // Reads the whole body. False when it is malformed; fault() then says how.
    bool parse(ByteReader body) override;
    const char* fault() const { return fault_; }

    std::string name;
    RgbValue colour;
    IgnoredValue flags;
    WordValue transparency;
    LightwaveTexture colourTexture;
    LightwaveTexture transparencyTexture;
    LightwaveTexture* currentTexture = nullptr;

private:
    bool fail(const char* why) {
        fault_ = why;
        return false;
    }
    const char* fault_ = nullptr;
};
