// Seeds for the installer's readers: scripts and install archives.
#include "seeds/seeds.h"

#include "support/install_script_writer.h"

using namespace vorn::test;
using vorn::fuzz::SeedPattern;

VORN_FUZZ_SEEDS(install_script)
{
    InstallScriptDesc full;
    full.markerPath = "C:\\WINDOWS\\VORN.MRK";
    full.programPath = "vorngame.exe";
    full.flags = 1;
    // The first item holds each command number from 2 to 10 once, out of order, and then 77, which
    // lies outside that run. The second item puts its directory question between two commands, so
    // reading has to carry on correctly after it.
    full.items = {{"Full", "All|of#it",
                   {AskDirectory("Dir", "Where", "C:\\VORN", 0), Command(7, "@DATA"), Command(4), Command(6, "m"),
                    Command(3, "G", "T", "@0\\i.ico", "@0\\vorngame.exe"), Command(10, "VORN.MRK", "@0"),
                    Command(8, "@0"), Command(2, "x"), Command(5, "setup.exe"), Command(9), Command(77)}},
                  {"Small", "", {Command(6, "a"), AskDirectory("D", "", "\\x", 8), Command(6, "b")}}};
    sink.Put(0, WriteInstallScript(full));
    InstallScriptDesc plain;
    plain.items = {{"Only", "", {Command(2), Command(6, "end")}}};
    sink.Put(1, WriteInstallScript(plain));
}

VORN_FUZZ_SEEDS(install_archive)
{
    // A blank member with no data sits between two filled ones, so the third is found only if the
    // empty one is stepped over correctly. The first holds 300 bytes, more than a one-byte size
    // could express.
    sink.Put(0, WriteInstallArchive({{"@0\\r\\a.rta", "A", "", SeedPattern(300, 1), DosTime(1, 2, 4), DosDate(1997, 1, 2)},
                                     {"", "", "", {}, 0, 0},
                                     {"@0\\b", "B", "c", SeedPattern(20, 2), 0, 0}})
                    .bytes);
    // An archive with no members at all.
    sink.Put(1, WriteInstallArchive({}).bytes);
}
