// rdx-render: renders a rhythm (and MIDI input) with the plug-in or its engine into WAV files.
//     rdx-render --rhythm Maksum --variation 3 --kit 6 --bpm 120 --bars 8 --out maksum.wav
// See --help for every option.
#include "LargePages.h"
#include "RenderCommand.h"

int main(int argc, char** argv)
{
    rdx::render::placeHeapOnLargePages();
    return rdx::render::runRenderCommand("rdx-render", argc, argv);
}
