#pragma once

// The most pixels a picture file may declare, for every reader of pictures (the show and the
// tools alike). The show's largest target is 512 x 256 and its largest picture 256 x 256 texels;
// 4096 x 4096 leaves room for any picture an artist would hand in, while a hostile header
// cannot make a reader allocate more than about 200 MB for one (a progressive JPEG's
// coefficients and its decoded rows).
constexpr long long kMaxPicturePixels = 4096LL * 4096LL;
