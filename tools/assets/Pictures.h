#pragma once
#include <string>
#include <vector>

#include "assets/Picture.h"

// Every picture of the show, computed. Sizes are the ones the show loads them at.
namespace assets {

// Lettering (TextPictures.cpp).
RgbImage titlePicture();                                     // transitions/vellatrox512x256.pcx, 512 x 256
RgbImage glowLetter(char letter);                            // part1/<letter>.pcx, 64 x 64
RgbImage presentsPicture();                                  // part1/presents.jpg, 512 x 64
RgbImage captionPicture(const std::string&);                 // part4/<word>.pcx, 118 x 44
RgbImage creditPicture(const std::string& name, int index);  // part4/<name>.jpg, 512 x 128
RgbImage greetingsStrip();                                   // part6/greets.pcx, 32 x 2200
RgbImage endRelief();                                        // part7/end.pcx, 256 x 256

// The bust of credited person 0-3 (Portraits.cpp), size x size, black around it; `span`
// units of the figure fill its height (1.3 is head and neck).
Picture portraitBust(int person, int size, float span = 1.3f);

// The greetings, top to bottom of the strip.
const std::vector<std::string>& greetings();

// Light (GlowPictures.cpp).
RgbImage lensFlare();                             // part1/flare.pcx, 256 x 256
RgbImage smallFlare(Colour tint, unsigned seed);  // part2 sprites, 64 x 64
RgbImage knotFlare();                             // part2/purpfla64.pcx, 64 x 64
RgbImage tunnelFlare();                           // part6/particle.jpg, 64 x 64
RgbImage softFlare();                             // part3/partFlare.jpg, 256 x 256

// Surfaces and skies (SurfacePictures.cpp).
RgbImage rotoMap();                             // part1/rotomap.pcx, 256 x 256, tiles both ways
RgbImage craterLand();                          // part3/land.pcx, 256 x 256
RgbImage wispyClouds();                         // part3/moln2.jpg, 256 x 256
RgbImage cloudHeights();                        // part3/moln.pcx, 256 x 256, height in blue
RgbImage phongMap(float lightX, float lightY);  // part3/fong.pcx, 256 x 256
RgbImage endSheen();                            // part7/fong.jpg, 256 x 256, lit all over, wraps
RgbImage chromeStudio(float gain);              // part5/envTex.jpg, 256 x 256, brightest texel gain
RgbImage chromeNight();                         // part6/envmap.jpg, 256 x 256

}  // namespace assets
