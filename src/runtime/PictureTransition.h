#pragma once
#include <string>

#include "runtime/BufferedTransition.h"

// The outgoing part blends into a full-screen picture over the first quarter, the picture
// stands alone for the middle half, and it blends into the incoming part over the last
// quarter. B holds the picture; A is drawn by whichever part is visible.
class PictureTransition : public BufferedTransition {
public:
    PictureTransition(const char* picturePath, int pictureWidth, int pictureHeight);
    ~PictureTransition() override;

    void init(float start, float end, DemoPart* from, DemoPart* to, Bitmap* frame) override;
    void render(DemoPart* from, DemoPart* to, float t, Bitmap* target) override;

private:
    std::string path_;
    int pictureWidth_;
    int pictureHeight_;
};
