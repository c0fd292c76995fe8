// vellatrox-record: the show rendered offline, frame-exact, to video, stills and a contact
// sheet. See recordUsage() for the options.
#include "RecordMain.h"
#include "app/Show.h"

int main(int argc, char** argv) {
    return recordMain(argc, argv, [] { return buildShow(); });
}
