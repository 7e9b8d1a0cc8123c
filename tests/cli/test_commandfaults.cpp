// quendle-stores' commands run in the process over the scripted file layer: every
// file call of every command fails in turn (or is interrupted, or cut short), and
// then the image is as it was or holds exactly the listed stores, an output file
// holds its old content or the whole new text with no temporary file left, the
// status is 2 with a message that says what failed, and nothing says "written"
// unless it was. Also: a signal during a write to -o FILE leaves no temporary file.
#include "cli/Commands.h"
#include "operands/Output.h"
#include "store/TableLoad.h"
#include "tests/support/Fixtures.h"
#include "tests/support/Strings.h"
#include "text/TableText.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <doctest/doctest.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <sys/wait.h>

using fixtures::Folder;
using tools::Image;
using Call = ScriptedFileOps::Call;
using Fault = ScriptedFileOps::Fault;

namespace {

constexpr char kOldOutput[] = "the old content of the output file\n";
const char* const kCommands[] = {
    "dump -o", "dump",     "load",     "load --dry-run",     "diff text", "diff image",
    "show",    "load ips", "load bps", "load bps --dry-run", "patch -o",  "dump -o device"};

// The image every scene starts from, made once for each length.
const Image& before(std::int64_t length = tools::kDemoImageLength) {
    static std::map<std::int64_t, Image> made;
    auto found = made.find(length);
    if (found == made.end())
        found = made.emplace(length, Image::random(21, length)).first;
    return found->second;
}

// The stores the text lists: 12 and 13 changed, 40 as it is.
std::string listedText(const Image& image) {
    std::string text = "quendle-stores-table 1\n12 1 2 3 4 5 6 7\n13 9 9 9 9 9 9 9\n40";
    for (auto id : image.record(40))
        text += " " + std::to_string(id);
    return text + "\n";
}

Image loaded(Image image) {
    image.setRecord(12, {1, 2, 3, 4, 5, 6, 7});
    image.setRecord(13, {9, 9, 9, 9, 9, 9, 9});
    return image;
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), std::streamsize(text.size()));
    REQUIRE(file.good());
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

// The IPS and BPS patches that make an image of length bytes the loaded one, made by
// the command over the plain file calls, once for each length.
const std::pair<std::string, std::string>& patchesOfTheChange(std::int64_t length) {
    static std::map<std::int64_t, std::pair<std::string, std::string>> made;
    auto found = made.find(length);
    if (found != made.end())
        return found->second;
    Folder folder;
    const std::string rom = folder.write("rom.smc", before(length));
    const std::string target = folder.write("target.smc", loaded(before(length)));
    const std::string ips = folder.path("edit.ips"), bps = folder.path("edit.bps");
    store::PosixFileOps plain;
    for (const std::string& patch : {ips, bps}) {
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (cli::runQuendleStores(plain, {"patch", rom, target, "-o", patch},
                                  {null, ::dup(null), ::dup(null)}) != cli::kSuccess)
            throw std::runtime_error("the patches of the change could not be made");
        ::close(null);
    }
    return made[length] = {readFile(ips), readFile(bps)};
}

// One command, run in a folder that holds rom.smc, edit.txt and out.txt.
class Scene {
public:
    explicit Scene(std::int64_t length = tools::kDemoImageLength) {
        rom = folder.write("rom.smc", before(length));
        text = folder.path("edit.txt");
        output = folder.path("out.txt");
        writeFile(text, listedText(before(length)));
        // Patches of the same change, made once by the command.
        target = folder.write("target.smc", loaded(before(length)));
        ips = folder.path("edit.ips");
        bps = folder.path("edit.bps");
        const auto& [ipsBytes, bpsBytes] = patchesOfTheChange(length);
        writeFile(ips, ipsBytes);
        writeFile(bps, bpsBytes);
        writeFile(output, kOldOutput);
    }

    std::vector<std::string> arguments(const std::string& command) const {
        if (command == "dump -o")
            return {"dump", rom, "-o", output};
        if (command == "dump")
            return {"dump", rom};
        if (command == "dump -o device")
            return {"dump", rom, "-o", "/dev/null"};
        if (command == "load")
            return {"load", rom, text};
        if (command == "load --dry-run")
            return {"load", "--dry-run", rom, text};
        if (command == "diff text")
            return {"diff", text, rom};
        if (command == "diff image")
            return {"diff", rom, rom};
        if (command == "load ips")
            return {"load", rom, ips};
        if (command == "load bps")
            return {"load", rom, bps};
        if (command == "load bps --dry-run")
            return {"load", rom, bps, "--dry-run"};
        if (command == "patch -o")
            return {"patch", rom, target, "-o", output};
        return {"show", rom, "12"};
    }

    Outcome run(const std::string& command) {
        const std::string outPath = folder.path("stdout"), errPath = folder.path("stderr");
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        files.unscripted = {err};
        Outcome outcome;
        outcome.status = cli::runQuendleStores(files, arguments(command), {in, out, err});
        ::close(err);
        ::close(in);
        outcome.out = readFile(outPath);
        outcome.err = fixtures::replaced(
            readFile(errPath), std::filesystem::path(folder.path(".")).parent_path().string(), "@");
        return outcome;
    }

    bool temporaryFileLeft() const {
        for (const auto& entry : std::filesystem::directory_iterator(folder.path(".")))
            if (entry.path().filename().string().starts_with(".qs"))
                return true;
        return false;
    }

    Folder folder;
    std::string rom, text, output, target, ips, bps;
    ScriptedFileOps files;
};

} // namespace

// A write into a closed pipe fails with EPIPE instead of ending the test program.
struct CommandFaultsSuite {
    CommandFaultsSuite() { std::signal(SIGPIPE, SIG_IGN); }
};

// The one reader of images: after the read of its first bytes that tells what it
// is, an image's table is one read where its layout puts it.
struct AnImageTableIsOneReadRow {
    std::string label;
    std::int64_t length;
};

std::vector<AnImageTableIsOneReadRow> anImageTableIsOneRead_rows() {
    std::vector<AnImageTableIsOneReadRow> rows;
    for (const auto& layout : fixtures::kLayoutRows)
        rows.push_back({layout.name, std::int64_t(layout.length)});
    return rows;
}

TEST_CASE_FIXTURE(CommandFaultsSuite, "anImageTableIsOneRead") {
    for (const AnImageTableIsOneReadRow& row : anImageTableIsOneRead_rows()) {
        INFO(row.label);
        const std::int64_t length = row.length;
        Scene scene(length);
        const Outcome dumped = scene.run("dump");
        REQUIRE_EQ(dumped.status, cli::kSuccess);
        store::Table table{};
        for (int s = store::kFirstStore; s <= store::kLastStore; ++s)
            table[s] = before(length).record(s);
        REQUIRE_EQ(dumped.out, text::formatTableText(table));
        REQUIRE_EQ(std::count(scene.files.log.begin(), scene.files.log.end(), Call::Pread), 2);
    }
}

struct SweepRow {
    std::string label;
    std::string command;
    int call;
    int fault;
    int error;
};

std::vector<SweepRow> sweep_rows() {
    std::vector<SweepRow> rows;
    for (const char* command : kCommands) {
        Scene scene;
        const Outcome clean = scene.run(command);
        REQUIRE_MESSAGE((clean.status == cli::kSuccess || clean.status == cli::kDifferent),
                        clean.err);
        const std::vector<Call> calls = scene.files.log;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const int n = int(i + 1);
            const char* name = ScriptedFileOps::name(calls[i]);
            rows.push_back({fixtures::rowName("%s, call %d (%s) fails", command, n, name), command,
                            n, int(Fault::Error), EIO});
            rows.push_back({fixtures::rowName("%s, call %d (%s) is interrupted", command, n, name),
                            command, n, int(Fault::Error), EINTR});
            if (ScriptedFileOps::canBeShort(calls[i]))
                rows.push_back({fixtures::rowName("%s, call %d (%s) is short", command, n, name),
                                command, n, int(Fault::Short), 0});
            if (calls[i] == Call::Write || calls[i] == Call::Pwrite)
                rows.push_back(
                    {fixtures::rowName("%s, call %d (%s) finds the disk full", command, n, name),
                     command, n, int(Fault::Error), ENOSPC});
        }
    }
    return rows;
}

TEST_CASE_FIXTURE(CommandFaultsSuite, "sweep") {
    for (const SweepRow& row : sweep_rows()) {
        INFO(row.label);
        const std::string command = row.command;
        const int call = row.call;
        const int fault = row.fault;
        const int error = row.error;
        Scene clean, scene;
        const Outcome expected = clean.run(command);
        scene.files.add({call, {}, Fault(fault), error});
        const Outcome got = scene.run(command);
        REQUIRE(scene.files.fired);
        const std::string& said = got.err;

        // The image: as it was, or exactly the listed stores new.
        const auto now = Image::load(scene.rom).bytes;
        const bool asBefore = now == before().bytes;
        const bool loads = command.starts_with("load") && !command.ends_with("--dry-run");
        REQUIRE_MESSAGE((asBefore || (loads && now == loaded(before()).bytes)), said);
        if (asBefore)
            REQUIRE_MESSAGE((!fixtures::contains(said, "written and flushed") &&
                             !fixtures::contains(said, ", written")),
                            said);
        else
            REQUIRE_MESSAGE(
                (got.status == cli::kSuccess || fixtures::contains(said, "written and flushed")),
                said);

        // The output file: old or whole, and no temporary file beside it.
        const std::string output = readFile(scene.output);
        REQUIRE_MESSAGE((output == kOldOutput || output == readFile(clean.output)), output.c_str());
        REQUIRE(!scene.temporaryFileLeft());
        REQUIRE_EQ(scene.files.openDescriptors(), 0);

        // A failed close of what was written to (standard output, a device, the
        // image) is a failed write, whatever came before; so is a failed flush.
        const bool mustFail =
            scene.files.failedWrittenClose || (scene.files.fired == Call::Fsync && error != EINTR);
        if (!mustFail && got.status == expected.status && got.out == expected.out &&
            output == readFile(clean.output) && got.err == expected.err)
            continue; // retried, or a failure that changes nothing (an input's close)
        // Otherwise: trouble, said with the reason.
        REQUIRE_EQ(got.status, cli::kTrouble);
        const std::string reason =
            fault == int(Fault::Short) ? std::string() : std::strerror(error);
        REQUIRE_MESSAGE((said.starts_with("quendle-stores: ") && fixtures::contains(said, reason)),
                        said);
        // After the output file is in place, only its folder's flush and standard
        // output's close come.
        if (output != kOldOutput)
            REQUIRE_MESSAGE(((fixtures::contains(said, "write error") ||
                              fixtures::contains(said, "cannot flush: its folder")) &&
                             !fixtures::contains(said, "unchanged")),
                            said);
    }
}

// An output file's bytes reach the disk before it is renamed into place, and its
// folder is flushed after, so that a crash leaves the old file or the whole new one.
struct AnOutputFileIsFlushedBeforeAndAfterItsRenameRow {
    std::string label;
    std::string command;
};

std::vector<AnOutputFileIsFlushedBeforeAndAfterItsRenameRow>
anOutputFileIsFlushedBeforeAndAfterItsRename_rows() {
    std::vector<AnOutputFileIsFlushedBeforeAndAfterItsRenameRow> rows;
    rows.push_back({"dump -o", "dump -o"});
    rows.push_back({"patch -o", "patch -o"});
    return rows;
}

TEST_CASE_FIXTURE(CommandFaultsSuite, "anOutputFileIsFlushedBeforeAndAfterItsRename") {
    for (const AnOutputFileIsFlushedBeforeAndAfterItsRenameRow& row :
         anOutputFileIsFlushedBeforeAndAfterItsRename_rows()) {
        INFO(row.label);
        const std::string command = row.command;
        Scene scene;
        REQUIRE_EQ(scene.run(command).status, cli::kSuccess);
        const auto& log = scene.files.log;
        const auto made = std::find(log.begin(), log.end(), Call::Mkostemp);
        const auto renamed = std::find(made, log.end(), Call::Rename);
        REQUIRE(renamed != log.end());
        REQUIRE(std::find(made, renamed, Call::Fsync) != renamed);
        REQUIRE(std::find(renamed, log.end(), Call::Fsync) != log.end());
    }
}

// A load that changes nothing reads through a read-only open: a read-only image
// (for a user who may not write it) is no obstacle.
TEST_CASE_FIXTURE(CommandFaultsSuite, "aLoadThatChangesNothingWritesNothing") {
    Scene scene;
    const Image image = before();
    writeFile(
        scene.text, "quendle-stores-table 1\n40" + [&] {
            std::string ids;
            for (auto id : image.record(40))
                ids += " " + std::to_string(id);
            return ids;
        }() + "\n");
    std::filesystem::permissions(scene.rom, std::filesystem::perms::owner_read);
    const Outcome got = scene.run("load");
    REQUIRE_EQ(got.status, cli::kSuccess);
    REQUIRE_MESSAGE(fixtures::contains(got.err, "0 of 1 listed stores changed; nothing "
                                                "was written"),
                    got.err.c_str());
    for (int flags : scene.files.openFlags)
        REQUIRE_EQ(flags & O_ACCMODE, O_RDONLY);
}

// A signal that arrives while the text goes to the temporary file removes it; the
// output file keeps its old content, and the program dies of the signal.
struct SignalsRemoveTheTemporaryFileRow {
    std::string label;
    int signal;
};

std::vector<SignalsRemoveTheTemporaryFileRow> signalsRemoveTheTemporaryFile_rows() {
    std::vector<SignalsRemoveTheTemporaryFileRow> rows;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
        rows.push_back({fixtures::rowName("%s", strsignal(signal)), signal});
    return rows;
}

TEST_CASE_FIXTURE(CommandFaultsSuite, "signalsRemoveTheTemporaryFile") {
    for (const SignalsRemoveTheTemporaryFileRow& row : signalsRemoveTheTemporaryFile_rows()) {
        INFO(row.label);
        const int signal = row.signal;
        Scene scene;
        const pid_t child = ::fork();
        REQUIRE(child >= 0);
        if (child == 0) {
            std::signal(SIGPIPE, SIG_DFL);
            operands::removeTemporaryFilesOnSignals();
            scene.files.beforeCall(Call::Write, 1, [signal] { ::raise(signal); });
            scene.run("dump -o");
            ::_exit(0);
        }
        int status = 0;
        REQUIRE_EQ(::waitpid(child, &status, 0), child);
        REQUIRE(WIFSIGNALED(status));
        REQUIRE_EQ(WTERMSIG(status), signal);
        REQUIRE_EQ(readFile(scene.output), std::string(kOldOutput));
        REQUIRE(!scene.temporaryFileLeft());
    }
}
