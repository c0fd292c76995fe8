/*
 * Works out picture and window geometry from one rule: the display's width and its kept rows must
 * fit, and further rows fill whatever height is left. planLayout picks a factor, lets shownRows
 * choose the rows, then sizes and centres the result; planWindow applies the same factors to the
 * usable desktop, but never goes below 1.
 */
#include "platform/PictureLayout.h"

#include <algorithm>
#include <cmath>

namespace ptc {

namespace {

int keptRows(const LayoutRequest& r) {
    return r.keepRows > 0 && r.keepRows < r.displayH ? r.keepRows : r.displayH;
}

// The factor at which the display's width and its kept rows just fit.
double fitFactor(const LayoutRequest& r, int outputW, int outputH) {
    return std::min(double(outputW) / r.displayW, double(outputH) / keptRows(r));
}

// The display rows an output holds at a factor, centred (never more than the display has).
void shownRows(const LayoutRequest& r, int outputH, double factor, PictureLayout& l) {
    // The small addend keeps a quotient that lands just under a whole number from losing a row.
    int rows = std::min(r.displayH, int(std::floor(outputH / factor + 1e-9)));
    rows = std::max(rows, std::min(keptRows(r), r.displayH));
    l.rows = rows;
    l.firstRow = (r.displayH - rows) / 2;
}

void centre(int outputW, int outputH, PictureLayout& l) {
    l.w = std::min(l.w, outputW);
    l.h = std::min(l.h, outputH);
    l.x = (outputW - l.w) / 2;
    l.y = (outputH - l.h) / 2;
}

}  // namespace

int largestScale(const LayoutRequest& r, int outputW, int outputH) {
    if (r.displayW <= 0 || r.displayH <= 0 || outputW <= 0 || outputH <= 0) return 0;
    return std::min(outputW / r.displayW, outputH / keptRows(r));
}

PictureLayout planLayout(const LayoutRequest& r, int outputW, int outputH) {
    PictureLayout l;
    // Done before the size check because largestScale returns 0 for empty sizes instead of
    // dividing by them.
    int largest = largestScale(r, outputW, outputH);
    if (r.displayW <= 0 || r.displayH <= 0 || outputW <= 0 || outputH <= 0) return l;
    double s = fitFactor(r, outputW, outputH);
    if (!r.fit && largest >= 1) {
        l.scale = r.scale > 0 ? std::min(largest, r.scale) : largest;
        // A 640 x 480 display keeping 360 rows on 1920 x 1200 gets scale 3 and 400 rows from row
        // 40.
        shownRows(r, outputH, l.scale, l);
        l.w = r.displayW * l.scale;
        l.h = l.rows * l.scale;
        centre(outputW, outputH, l);
        return l;
    }
    // Fit, or an output smaller than the kept picture: smoothly to the factor s.
    l.scale = std::max(1, largest);
    shownRows(r, outputH, s, l);
    l.w = std::max(1, int(std::lround(r.displayW * s)));
    l.h = std::max(1, int(std::lround(l.rows * s)));
    centre(outputW, outputH, l);
    // The same display fitted to 1600 x 900 has s 2.5 and scale 2: 1280 x 720 is not the final
    // size, so a smooth step follows.
    l.smooth = l.w != r.displayW * l.scale || l.h != l.rows * l.scale;
    return l;
}

void planWindow(const LayoutRequest& r, int usableW, int usableH, int& windowW, int& windowH, int& taken) {
    bool known = usableW > 0 && usableH > 0;
    int largest = known ? std::max(1, largestScale(r, usableW, usableH)) : 0;
    if (r.fit && known) {
        double s = std::max(1.0, fitFactor(r, usableW, usableH));
        windowW = int(r.displayW * s);
        windowH = std::min(int(r.displayH * s), std::max(usableH, int(keptRows(r) * s)));
        taken = int(s);
        return;
    }
    taken = r.scale > 0 ? r.scale : std::max(1, largest);
    // largest is at least 1 here, so taken cannot drop to 0 on a tiny desktop.
    if (known) taken = std::min(taken, largest);
    windowW = r.displayW * taken;
    windowH = r.displayH * taken;
    // The bars give way first: at scale 2 with 800 usable rows, 960 is cut to 800, but never below
    // the kept 720.
    if (known) windowH = std::min(windowH, std::max(usableH, keptRows(r) * taken));
}

}  // namespace ptc
