#pragma once

// Where the console's picture goes on an output (the window's or the screen's pixels), and how
// large a window asks to be. Plain arithmetic, kept apart from SDL so that every screen size
// can be tried without one.
//
// The display the show opens is taller than its frame: the frame sits in the middle rows and
// the bands above and below are black bars (with at most a line of the viewer's text in
// them). keepRows names the middle rows that must stay on screen; the rest of the bars is cut
// where showing the whole display would take a smaller scale, so on a 16:9 screen the frame
// is enlarged as far as its own width and height allow. keepRows 0 keeps the whole display.
namespace ptc {

struct PictureLayout {
    int scale = 0;        // whole-pixel factor: the picture's, or the fit's intermediate picture's
    bool smooth = false;  // a smooth last step to the size below (fit, or an output too small)
    int firstRow = 0;     // the display rows shown: firstRow .. firstRow + rows - 1
    int rows = 0;
    int x = 0, y = 0, w = 0, h = 0;  // where they go on the output

    bool operator==(const PictureLayout& o) const {
        return scale == o.scale && smooth == o.smooth && firstRow == o.firstRow && rows == o.rows &&
               x == o.x && y == o.y && w == o.w && h == o.h;
    }
};

struct LayoutRequest {
    int displayW = 0, displayH = 0;
    int keepRows = 0;  // 0: the whole display
    bool fit = false;  // the largest size at all, not whole pixels
    int scale = 0;     // at most this whole-pixel factor (0: the largest that fits)
};

// The layout on an output of outputW x outputH. Sharp: the largest whole factor at which the
// display's width and its kept rows fit (capped by request.scale), centred, as many more rows
// of the bars as the output holds. Fit: enlarged by the largest whole factor, then smoothly
// to the output's width or height, whichever is reached first. An output smaller than the
// kept picture gets it smoothly scaled down. An empty output gets scale 0 and nothing shown.
PictureLayout planLayout(const LayoutRequest& request, int outputW, int outputH);

// The window a request asks for on a desktop whose usable area is usableW x usableH (0 when
// the desktop does not say): request.scale times the display (0: the largest that fits), cut
// to the usable height inside the bars when only the kept rows fit. A scale whose kept picture
// does not fit is brought down to the largest that does; taken says which scale the window
// was made for (for fit, the whole part of its factor).
void planWindow(const LayoutRequest& request, int usableW, int usableH, int& windowW, int& windowH, int& taken);

// The largest whole factor at which the display's width and its kept rows fit (0: none).
int largestScale(const LayoutRequest& request, int outputW, int outputH);

}  // namespace ptc
