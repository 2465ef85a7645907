/*
 * Turns the command line into a RenderOptions with boost::program_options. Each option is bound to
 * a field of the options or to a local, the help text is built from the option descriptions before
 * parsing, and after parsing the values are checked and converted in a fixed order. Text values
 * for the layout, the mapping and the precision are then mapped to enums or numbers, and each
 * --note string is parsed into a timed note-on. The engine path starts as Plugin and is moved to
 * Direct, AudioUnit or Rtas by the options given, each step refusing combinations that the earlier
 * steps have set.
 */
#include "RenderOptions.h"

#include <boost/program_options.hpp>

#include <regex>
#include <sstream>
#include <stdexcept>

namespace po = boost::program_options;

namespace rdx::render {

namespace {

// Both bounds are inclusive; --bpm 400, for instance, gives "--bpm must lie in 20..320, not 400".
void requireRange(const char* option, long long value, long long low, long long high)
{
    if (value < low || value > high)
        throw std::runtime_error(std::string("--") + option + " must lie in " + std::to_string(low) + ".." +
                                 std::to_string(high) + ", not " + std::to_string(value));
}

OutputLayout readLayout(const std::string& text)
{
    if (text == "sum")
        return OutputLayout::StereoSum;
    if (text == "16")
        return OutputLayout::Channels16;
    if (text == "pairs")
        return OutputLayout::StereoFiles;
    throw std::runtime_error("--outputs takes sum, 16 or pairs, not \"" + text + "\"");
}

// The numbers are the values of RenderOptions::mapping: 0 standard, 1 V-Drums.
int readMapping(const std::string& text)
{
    if (text == "standard")
        return 0;
    if (text == "vdrums")
        return 1;
    throw std::runtime_error("--mapping takes standard or vdrums, not \"" + text + "\"");
}

// "KEY", "KEY@FRAME" or "KEY@FRAME:VELOCITY": key 0..127 at frame 0.. (default 0), velocity
// 1..127 (default 127).
TimedMidi parseNote(const std::string& text)
{
    // The regex bounds the digit counts, so stoll cannot overflow; the numeric ranges are checked
    // after it, because 999 passes the pattern but not requireRange.
    static const std::regex shape("([0-9]{1,3})(@([0-9]{1,12})(:([0-9]{1,3}))?)?");
    std::smatch parts;
    if (!std::regex_match(text, parts, shape))
        throw std::runtime_error("--note takes KEY, KEY@FRAME or KEY@FRAME:VELOCITY, not \"" + text + "\"");
    const long long note = std::stoll(parts[1]);
    const long long frame = parts[3].matched ? std::stoll(parts[3]) : 0;
    const long long velocity = parts[5].matched ? std::stoll(parts[5]) : 127;
    requireRange("note", note, 0, 127);
    requireRange("note's frame", frame, 0, 1LL << 40);
    requireRange("note's velocity", velocity, 1, 127);
    // Example: "38@4410:90" gives frame 4410, note 38, velocity 90; "38" alone gives frame 0 at
    // velocity 127. 0x90 is the MIDI note-on status on the first channel.
    return TimedMidi{frame, 0x90, std::uint8_t(note), std::uint8_t(velocity)};
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv, const std::string& invocation)
{
    ParsedCommandLine parsed;
    RenderOptions& o = parsed.options;
    // The locals hold the values that need converting or checking before they reach the options;
    // layout, mapping and precision default to the same text as their default_value.
    std::string layout = "sum";
    std::string mapping = "standard";
    std::string precision = "double";
    // bars, fill and frames are copied into optionals only when vm shows they were given, so "not
    // given" stays distinct from any value.
    double bars = 0.0;
    int fill = 0;
    std::vector<std::string> noteTexts;
    long long frames = 0;

    po::options_description what("What to render");
    what.add_options()
        ("rhythm", po::value(&o.rhythm), "rhythm by name (\"Maksum\") or row 0..35")
        ("variation", po::value(&o.variation)->default_value(0), "variation, 0-based (\"Sub Rhythm\")")
        ("fill", po::value(&fill), "fill, 0-based (\"Sub Attack\"); default: the variation's number")
        ("kit", po::value(&o.kit)->default_value("6"), "kit by name or row 0..11 (6: the first processed kit)")
        ("bpm", po::value(&o.bpm)->default_value(120), "tempo, 20..320")
        ("humanize", po::value(&o.humanize)->default_value(10), "timing variation in percent, 0..100")
        ("bars", po::value(&bars), "length in bars of the rhythm's metre (default 8); without --rhythm, in 4/4 bars at --bpm, "
                                   "and by default up to the last message of --midi and --note plus 2 s for the last notes to "
                                   "ring (1 bar when there is none)")
        ("fill-at", po::value(&o.fillAt)->composing(), "bar (0-based, one the render reaches) that plays the fill; repeatable")
        ("accent-at", po::value(&o.accentAt)->composing(), "bar (0-based, one the render reaches) that starts with an accent; repeatable")
        ("midi", po::value(&o.midiFile), "MIDI file played through the MIDI input at --bpm")
        ("note", po::value(&noteTexts)->composing(), "KEY, KEY@FRAME or KEY@FRAME:VELOCITY: a note-on 0..127 through the MIDI input at that frame (default 0) and velocity (default 127); repeatable")
        ("frames", po::value(&frames), "length in frames instead of bars")
        ("mapping", po::value(&mapping)->default_value("standard"), "MIDI note mapping: standard or vdrums")
        ("host-clock", po::bool_switch(&o.hostClock), "drive the rhythm with a host transport instead of the internal clock");
    po::options_description how("How to render");
    how.add_options()
        ("out", po::value(&o.outPath), "output WAV file (24-bit)")
        ("outputs", po::value(&layout)->default_value("sum"),
         "sum: one stereo file of all 8 pairs; 16: one 16-channel file; pairs: 8 stereo files NAME-1-2.wav ..")
        ("rate", po::value(&o.sampleRate)->default_value(44100), "sample rate in Hz, 8000..384000")
        ("block", po::value(&o.blockFrames)->default_value(512), "frames per render call, 1..65536")
        ("data", po::value(&o.dataFolder), "data folder (implies --direct: the plug-in reads the folder rdx.ini names)")
        ("direct", "drive the engine object directly instead of loading the plug-in")
        ("plugin", po::value(&o.pluginPath), "the plug-in's shared object (default: the one built beside rdx-render)")
        ("precision", po::value(&precision)->default_value("double"), "plug-in path: render calls in double or single precision")
        ("audio-unit", po::value(&o.audioUnitBundle), "render through the Audio Unit of this bundle (single precision)")
        ("zero-copy", po::bool_switch(&o.zeroCopy), "Audio Unit path: take the unit's own buffers instead of copies")
        ("rtas", po::value(&o.rtasBundle), "render through this RTAS bundle in the project's Pro Tools stand-in (single precision)")
        ("rtas-frameworks", po::value(&o.rtasFrameworks), "RTAS path: the fake host frameworks' folder (default: those built)")
        ("preroll-blocks", po::value(&o.preRollBlocks)->default_value(0),
         "plug-in, Audio Unit and RTAS paths: silent blocks before playing once the kit is ready")
        ("preroll-seconds", po::value(&o.preRollSeconds)->default_value(0.0), "and at least this long")
        ("quiet", po::bool_switch(&o.quiet), "no progress line")
        ("help", "this text");
    po::options_description all;
    all.add(what).add(how);

    // The help is built before parsing so it can be returned when --help is given, whatever else
    // the line holds.
    std::ostringstream help;
    help << "usage: " << invocation << " --rhythm NAME [options] --out FILE.wav\n"
         << "       " << invocation << " --midi FILE.mid [options] --out FILE.wav\n"
         << "       " << invocation << " --note KEY --frames N [options] --out FILE.wav\n"
         << all
         << "\nWrites FILE.wav only (replacing it), or with --outputs pairs the eight files FILE-1-2.wav to\n"
         << "FILE-15-16.wav.\n";
    parsed.help = help.str();

    po::variables_map vm;
    try {
        // notify writes the parsed values into the bound variables; any parse error is rethrown as
        // runtime_error with a pointer to --help.
        po::store(po::parse_command_line(argc, argv, all), vm);
        po::notify(vm);
    } catch (const po::error& e) {
        throw std::runtime_error(std::string(e.what()) + " (see --help)");
    }
    // --help is checked before --out is required, so "--help" alone succeeds.
    if (vm.count("help")) {
        parsed.helpOnly = true;
        return parsed;
    }
    if (o.outPath.empty())
        throw std::runtime_error("--out FILE.wav is missing (see --help)");
    // The notes are parsed before the nothing-to-render test, which counts them.
    for (const std::string& text : noteTexts)
        o.notes.push_back(parseNote(text));
    if (vm.count("frames")) {
        // The frame count is range-checked before the clash with --bars, so a bad value is
        // reported first.
        requireRange("frames", frames, 1, 1LL << 40);
        if (vm.count("bars"))
            throw std::runtime_error("--frames and --bars exclude each other");
        o.frames = frames;
    }
    if (o.rhythm.empty() && o.midiFile.empty() && o.notes.empty())
        throw std::runtime_error("nothing to render: give --rhythm NAME, --midi FILE.mid, --note KEY or some of them (see --help)");

    // The variation is always checked; the fill only when given, otherwise it stays unset and
    // follows the variation.
    requireRange("variation", o.variation, 0, 23);
    if (vm.count("fill")) {
        requireRange("fill", fill, 0, 23);
        o.fill = fill;
    }
    requireRange("bpm", o.bpm, 20, 320);
    requireRange("humanize", o.humanize, 0, 100);
    requireRange("rate", o.sampleRate, 8000, 384000);
    requireRange("block", o.blockFrames, 1, 65536);
    requireRange("preroll-blocks", o.preRollBlocks, 0, 1000000);
    // Written as a negated conjunction so that a NaN, which fails both comparisons, is refused
    // too.
    if (!(o.preRollSeconds >= 0.0 && o.preRollSeconds <= 600.0))
        throw std::runtime_error("--preroll-seconds must lie in 0..600");
    if (vm.count("bars")) {
        // The same negated form refuses NaN, and 0 or negative bar counts.
        if (!(bars > 0.0 && bars <= 100000.0))
            throw std::runtime_error("--bars must be above 0 and at most 100000");
        o.bars = bars;
    }
    for (int bar : o.fillAt)
        requireRange("fill-at", bar, 0, 1000000);
    for (int bar : o.accentAt)
        requireRange("accent-at", bar, 0, 1000000);
    // --accent-at is allowed without a rhythm; only the fill needs one.
    if (o.rhythm.empty() && !o.fillAt.empty())
        throw std::runtime_error("--fill-at needs a --rhythm");
    o.layout = readLayout(layout);
    o.mapping = readMapping(mapping);
    // --data alone implies the direct engine, matching its help text.
    if (vm.count("direct") || !o.dataFolder.empty())
        o.engine = EnginePath::Direct;
    if (o.engine == EnginePath::Direct && !o.pluginPath.empty())
        throw std::runtime_error("--plugin and --direct (or --data) exclude each other");
    if (precision != "double" && precision != "single")
        throw std::runtime_error("--precision takes double or single, not \"" + precision + "\"");
    // The precision is stored even when another engine path is chosen, where it goes unused.
    o.singlePrecision = precision == "single";
    if (!o.audioUnitBundle.empty()) {
        // --audio-unit is refused with --direct, --data or --plugin, and otherwise replaces the
        // Plugin path.
        if (o.engine == EnginePath::Direct || !o.pluginPath.empty())
            throw std::runtime_error("--audio-unit excludes --plugin and --direct (or --data)");
        o.engine = EnginePath::AudioUnit;
    }
    if (!o.rtasBundle.empty()) {
        // Requiring the engine still to be Plugin refuses --rtas after --audio-unit, --direct or
        // --data; an explicit --plugin is refused by the second test.
        if (o.engine != EnginePath::Plugin || !o.pluginPath.empty())
            throw std::runtime_error("--rtas excludes --audio-unit, --plugin and --direct (or --data)");
        o.engine = EnginePath::Rtas;
    }
    return parsed;
}

}  // namespace rdx::render
