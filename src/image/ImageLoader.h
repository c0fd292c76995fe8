#pragma once

class Bitmap;

// One picture format. The factory asks each loader in turn whether it takes a file name.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;

    // Decodes the file into target's existing pixel block; 0 on success, -1 on failure (the
    // target then keeps its content). sourceWidth x sourceHeight is the file's picture size;
    // with resample the picture is scaled to the target's size.
    virtual int load(Bitmap* target, const char* path, int sourceWidth, int sourceHeight, bool resample) = 0;
    // Decodes the file into a new width x height Bitmap owned by the caller; null when the
    // format does not support it.
    // Interface only: the show loads into bitmaps it has made; the tests call it.
    virtual Bitmap* loadNew(const char* path, int width, int height, bool resample) { return nullptr; }
    // True when this loader takes the file name.
    virtual bool canLoad(const char* path) { return false; }
};
