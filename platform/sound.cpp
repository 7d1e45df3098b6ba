// The sound kit on libopenmpt (loading and mixing) and an output device
// (sound_device.h), or on the headless clock with a WAV file for output.
#include "platform/sound.h"

#include <fcntl.h>
#include <libopenmpt/libopenmpt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/poll_hook.h"
#include "platform/sound_device.h"
#include "platform/sound_reasons.h"
#include "platform/sound_setup.h"
#include "platform/sound_wav.h"

struct tSoundModuleData {
    openmpt_module* mod = nullptr;       // none until the library has read the file, or when it refused it
    uint64_t sampleBytes = 0;            // sample data, as the file's headers count it
    tSoundPlayerData* player = nullptr;  // the player holding its samples
    // The library reads the file on a thread of its own (the first module of
    // a run also waits there for the library's one-time set-up), started at
    // the program's next poll. What the program asks of the module meanwhile
    // is done once it is read.
    std::thread reader;
    int fd = -1;          // the reader's own handle, until its thread has it
    uint64_t size = 0;    // the file's size
    bool waiting = false; // to be read, and no thread started yet
    bool settingsWanted = false;       // the samples were taken: the mixer's settings apply
    bool loopWanted = false;           // playback was started: the module loops for ever
};

struct tSoundPlayerData {
    tSoundModuleData* module = nullptr;  // none once the module is freed
    bool started = false;                // has been played since the samples were taken
};

namespace platform {

struct tSoundFile {
    std::FILE* file = nullptr;
};

namespace {

// Files larger than this are not modules we would hold in memory.
constexpr long maxModuleBytes = 64L * 1024 * 1024;
constexpr int minRate = 8000;
constexpr int maxRate = 192000;
constexpr int maxVoices = 256;

struct tKit {
    bool open = false;
    int32_t record[soundSetupFields] = {};
    int32_t rate = 44100;
    bool device = false;  // an output device is open
    // Headless output.
    soundwav::tWavFile wav;
    uint32_t lastMs = 0;
    uint64_t elapsedMs = 0;
    // The player the mixer renders; read by the mixer under the audio lock.
    tSoundPlayerData* active = nullptr;
    std::vector<int16_t> scratch;
};
tKit kit;

// Module records are shared with the threads that read modules.
std::mutex recordsMutex;
// The modules being read, each with its thread still to be joined; only the
// program's thread adds and removes them.
std::vector<tSoundModuleData*> beingRead;

// The device's audio lock (none without a device: the headless mixer runs on
// the program's own thread), then the records' own lock, always in this order.
class tAudioLock {
public:
    tAudioLock() : device(kit.device) {
        if (device) sounddevice::lock();
        recordsMutex.lock();
    }
    ~tAudioLock() {
        recordsMutex.unlock();
        if (device) sounddevice::unlock();
    }
    tAudioLock(const tAudioLock&) = delete;
    tAudioLock& operator=(const tAudioLock&) = delete;

private:
    bool device;
};

void readWaiting(tSoundModuleData* m);

// The mixer turns to another player, or to none: the device drops what it
// mixed ahead. Called with the audio lock held.
void setActive(tSoundPlayerData* p) {
    kit.active = p;
    if (kit.device) sounddevice::restart();
}

// Waits until the library has read the module, if it is still being read;
// one whose reading has not started yet is read here. Either way it leaves
// the list, also one that was read in place when no thread could be started.
void settle(tSoundModuleData* m) {
    if (!m) return;
    if (m->waiting) {
        readWaiting(m);
    } else if (m->reader.joinable()) {
        m->reader.join();
    }
    beingRead.erase(std::remove(beingRead.begin(), beingRead.end(), m), beingRead.end());
}

void settleAll() {
    while (!beingRead.empty()) settle(beingRead.back());
}

// Forgets a module that is freed: its reading is waited for, or, when it has
// not begun, never done.
void forget(tSoundModuleData* m) {
    if (m->waiting) {
        m->waiting = false;
        close(m->fd);
        m->fd = -1;
    }
    settle(m);
}

void startWaiting(tSoundModuleData* m);

// At the program's poll: the modules loaded since start being read, so that
// the reading does not hold up what the program does before it polls (the
// menu's first frame). Headless, they are read before the poll goes on.
void atPoll() {
    if (isHeadless()) {
        settleAll();
        return;
    }
    for (tSoundModuleData* m : beingRead)
        if (m->waiting) startWaiting(m);
}

}  // namespace

// Fills `frames` interleaved stereo frames from the active player, silence
// where there is none. Called by the device, which holds off while the kit
// holds the audio lock (or on the program's thread headless).
void soundMix(int16_t* out, size_t frames) {
#ifdef KELMO_WEB
    // The browser asks for frames on the program's own thread, while the
    // program waits: like the headless mixer, it reads a module not read yet
    // rather than mixing ahead silence for it.
    if (kit.active) settle(kit.active->module);
#endif
    size_t done = 0;
    tSoundPlayerData* p = kit.active;
    if (p && p->module && p->module->mod) {
        while (done < frames) {
            const size_t got =
                openmpt_module_read_interleaved_stereo(p->module->mod, kit.rate, frames - done, out + 2 * done);
            if (got == 0) break;
            done += got;
        }
    }
    std::fill(out + 2 * done, out + 2 * frames, int16_t{0});
}

namespace {

// The headless mixer: after t ms of virtual time the file holds exactly
// t × rate / 1000 frames, computed from the total so that no rounding adds up.
void clockAdvanced(uint32_t nowMs) {
    if (!kit.open || !kit.wav.isOpen()) return;
    // Forward steps count even across the 32-bit wrap; a clock set back
    // (a fresh headless start) is a new origin, not 49 days ahead.
    const int32_t step = static_cast<int32_t>(nowMs - kit.lastMs);
    kit.lastMs = nowMs;
    if (step <= 0) return;
    // The file holds the music from its first frame on: the mixer waits for
    // a module still being read rather than writing silence for it.
    if (kit.active) settle(kit.active->module);
    kit.elapsedMs += static_cast<uint32_t>(step);
    const uint64_t target = kit.elapsedMs * static_cast<uint64_t>(kit.rate) / 1000;
    constexpr size_t chunk = 4096;
    kit.scratch.resize(2 * chunk);
    while (kit.wav.framesWritten() < target) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk, target - kit.wav.framesWritten()));
        soundMix(kit.scratch.data(), n);
        const uint64_t before = kit.wav.framesWritten();
        kit.wav.write(kit.scratch.data(), n);
        if (kit.wav.framesWritten() == before) break;  // the file is full, or failed
    }
}

// The mixer's settings from the set-up record.
void applySettings(openmpt_module* mod) {
    const int32_t* r = kit.record;
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_STEREOSEPARATION_PERCENT, r[3] ? 100 : 0);
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, r[4] ? -1 : 0);
    // Interpolation is the cubic spline of Impulse Tracker's own mixers; the
    // library's longer windowed sinc costs the idle reader more than half as
    // much again of a core for no difference one hears in these modules.
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, r[5] ? 4 : 1);
    const double gain = std::max(0, r[6]) / 100.0 * (std::max(0, r[7]) / 100.0);
    const int32_t millibel =
        gain > 0 ? static_cast<int32_t>(std::lround(std::clamp(2000.0 * std::log10(gain), -10000.0, 2000.0))) : -10000;
    openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_MASTERGAIN_MILLIBEL, millibel);
    // The library dithers its 16-bit output with a noise seeded anew for every
    // load; without it a module sounds the same every time it starts, and
    // silence is silent.
    openmpt_module_ctl_set_integer(mod, "dither", 0);
}

// The mixing buffer in frames: field 11 less field 12, as a power of two
// the device accepts.
uint16_t bufferFrames() {
    int32_t frames = kit.record[12] < kit.record[11] ? kit.record[11] - kit.record[12] : kit.record[11];
    frames = std::clamp<int32_t>(frames, 256, 32768);
    uint16_t p = 256;
    while (p * 2 <= frames) p = static_cast<uint16_t>(p * 2);
    return p;
}

// The set-up screen's list and field 0's numbering: the default output first.
std::vector<std::string> outputNames(bool headless) {
    std::vector<std::string> names;
    if (headless) {
        const char* out = std::getenv("KELMO_AUDIO_OUT");
        names.push_back(out && *out ? std::string("Headless output to ") + out : "Headless output (silent)");
        return names;
    }
    return sounddevice::outputNames();
}

// Which output of the list to open: -1 for none.
int pickOutput(const std::vector<std::string>& names) {
    const bool screen = kit.record[1] != 0 || std::getenv("IMSSETUP") != nullptr;
    if (screen) {
        if (!soundsetup::haveTerminal()) {
            sayAboutMusic("/soundsetup needs a terminal to ask on; the music plays on the default sound device");
            return 0;
        }
        return soundsetup::choose(names);
    }
    if (kit.record[0] <= 0) return 0;
    return kit.record[0] <= static_cast<int32_t>(names.size()) ? kit.record[0] - 1 : -1;
}

int initHeadless() {
    if (pickOutput(outputNames(true)) < 0) return 0;
    const char* out = std::getenv("KELMO_AUDIO_OUT");
    if (out && *out) {
        if (!kit.wav.open(out, kit.rate)) {
            noteOutputFailed();
            return 0;
        }
        kit.lastMs = clockMs();
        kit.elapsedMs = 0;
        addTimeListener(clockAdvanced);
    }
    kit.open = true;
    return 1;
}

// No device to play on, and SDL's reason.
void sayNoSoundDevice() { sayAboutMusic("no music: no sound device (" + sounddevice::lastError() + ")"); }

int initDevice() {
    if (!sounddevice::start()) {
        sayNoSoundDevice();
        return 0;
    }
    const std::vector<std::string> names = outputNames(false);
    const int pick = pickOutput(names);
    if (pick < 0) {
        sounddevice::close();
        return 0;
    }
    if (!sounddevice::open(pick, names, kit.rate, bufferFrames())) {
        sayNoSoundDevice();
        sounddevice::close();
        return 0;
    }
    kit.device = true;
    kit.open = true;
    return 1;
}

// An open module file, of which the checks below read only the header, the
// tables and the sample headers.
struct tModuleFile {
    int fd = -1;
    uint64_t size = 0;

    // False when the file does not hold all of [at, at + n).
    bool read(uint64_t at, size_t n, unsigned char* out) const {
        if (at > size || size - at < n) return false;
        size_t done = 0;
        while (done < n) {
            const ssize_t got = pread(fd, out + done, n - done, static_cast<off_t>(at + done));
            if (got <= 0) return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }
};

uint32_t get16(const unsigned char* d) { return d[0] | (d[1] << 8); }
uint32_t get32(const unsigned char* d) { return get16(d) | (get16(d + 2) << 16); }

constexpr size_t itHeaderBytes = 0xC0;

// The sample data the module's sample headers declare, in bytes. Headers
// that lie outside the file count nothing; the loader judges the rest.
uint64_t declaredSampleBytes(const tModuleFile& f, const unsigned char* header) {
    const uint64_t orders = get16(header + 0x20), instruments = get16(header + 0x22), samples = get16(header + 0x24);
    const uint64_t table = itHeaderBytes + orders + 4 * instruments;
    // The offsets that the file holds in full.
    const uint64_t held = table < f.size ? std::min(samples, (f.size - table) / 4) : 0;
    std::vector<unsigned char> offsets(static_cast<size_t>(4 * held));
    if (held == 0 || !f.read(table, offsets.size(), offsets.data())) return 0;
    uint64_t total = 0;
    for (uint64_t i = 0; i < held; ++i) {
        const uint64_t at = get32(offsets.data() + 4 * i);
        unsigned char sample[0x50];
        if (!f.read(at, sizeof sample, sample)) continue;
        const unsigned flags = sample[0x12];
        if (!(flags & 1)) continue;
        uint64_t bytes = get32(sample + 0x30);
        if (flags & 2) bytes *= 2;
        if (flags & 4) bytes *= 2;
        total += bytes;
    }
    return total;
}

// An Impulse Tracker file holds at least its 0xC0-byte header and the tables
// that follow it: the order list, then the offsets of the instruments, the
// samples and the patterns. A shorter file is refused before the library
// sees it (it would read past what the file gives).
bool holdsHeaderAndTables(const tModuleFile& f, const unsigned char* header) {
    const uint64_t tables = uint64_t{get16(header + 0x20)} +
                            4 * (uint64_t{get16(header + 0x22)} + get16(header + 0x24) + get16(header + 0x26));
    return f.size >= itHeaderBytes + tables;
}

// The whole file into memory; a negative result code when that fails.
int readAll(std::FILE* f, std::vector<unsigned char>& out) {
    if (std::fseek(f, 0, SEEK_END) != 0) return soundLoaderError;
    const long size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return soundLoaderError;
    if (size > maxModuleBytes) return soundNoMemory;
    try {
        out.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return soundNoMemory;
    }
    if (size > 0 && std::fread(out.data(), 1, out.size(), f) != out.size()) return soundLoaderError;
    return 0;
}

// For playing, the library is told not to play the song through at load to
// learn its sub-songs and length: the player only ever goes back to the first
// order, never seeks elsewhere, and loading stays quick. A probe wants the
// length.
openmpt_module* createModule(const std::vector<unsigned char>& bytes, bool forPlaying) {
    static const openmpt_module_initial_ctl playing[] = {{"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
    // The library reports to the log function, which would print on standard
    // error; the kit is silent.
    return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                              openmpt_error_func_ignore, nullptr, nullptr, nullptr,
                                              forPlaying ? playing : nullptr);
}

// The reader's thread: the whole file is read from its own handle (which it
// closes), the library reads the module, then the module takes what was
// asked of it meanwhile. A file that cannot be read whole is refused.
void readModule(tSoundModuleData* m, tModuleFile f) {
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(static_cast<size_t>(f.size));
    } catch (const std::bad_alloc&) {
        bytes.clear();
    }
    const bool whole = bytes.size() == f.size && f.read(0, bytes.size(), bytes.data());
    close(f.fd);
    openmpt_module* mod = whole ? createModule(bytes, true) : nullptr;
    {
        tAudioLock lock;
        m->mod = mod;
        if (mod && m->settingsWanted) applySettings(mod);
        if (mod && m->loopWanted) openmpt_module_set_repeat_count(mod, -1);
    }
}

void readWaiting(tSoundModuleData* m) {
    m->waiting = false;
    readModule(m, tModuleFile{m->fd, m->size});
    m->fd = -1;
}

// Without a thread to spare the module is read here; in the browser, which
// runs the program on one thread, it always is.
void startWaiting(tSoundModuleData* m) {
#ifdef KELMO_WEB
    readWaiting(m);
#else
    try {
        m->reader = std::thread(readModule, m, tModuleFile{m->fd, m->size});
    } catch (const std::system_error&) {
        readWaiting(m);
        return;
    }
    m->waiting = false;
    m->fd = -1;
#endif
}

}  // namespace

void soundSetupDefaults(int32_t record[soundSetupFields]) {
    static const int32_t defaults[soundSetupFields] = {0, 1, 44100, 1, 1, 1, 100, 100, 0, 0, 0, 8192, 0};
    std::copy(std::begin(defaults), std::end(defaults), record);
}

int soundInit(const int32_t record[soundSetupFields]) {
    soundClose();
    // No module is being read while the device changes.
    settleAll();
    std::copy(record, record + soundSetupFields, kit.record);
    kit.rate = record[2];
    if (kit.rate < minRate || kit.rate > maxRate) return 0;
    return isHeadless() ? initHeadless() : initDevice();
}

void soundClose() {
    settleAll();
    if (!kit.open) return;
    {
        tAudioLock lock;
        kit.active = nullptr;
    }
    if (kit.device) {
        sounddevice::close();
        kit.device = false;
    }
    if (kit.wav.isOpen()) {
        removeTimeListener(clockAdvanced);
        kit.wav.close();
        if (kit.wav.failed()) noteOutputFailed();
    }
    kit.open = false;
}

bool soundIsOpen() { return kit.open; }

tSoundFile* soundFileOpen(const char* name, int mode) {
    if (!name || mode != 0) return nullptr;
    // Only a regular file is a module: a folder fails later, a FIFO would
    // block the open (hence O_NONBLOCK until it is known to be a file).
    const int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return nullptr;
    }
    tSoundFile* file = new (std::nothrow) tSoundFile;
    if (!file) {
        std::fclose(f);
        return nullptr;
    }
    file->file = f;
    return file;
}

void soundFileClose(tSoundFile* file) {
    if (!file) return;
    std::fclose(file->file);
    delete file;
}

int soundLoadModule(tSoundModule* module, tSoundFile* file) {
    if (!module || module->data || !file) return soundLoaderError;
    // Only what decides the result is read here: the signature, the header
    // and its tables, and the sample headers; the rest is read with the
    // module in the background.
    struct stat st;
    const int fd = fileno(file->file);
    if (fstat(fd, &st) != 0 || st.st_size < 0) return soundLoaderError;
    tModuleFile f{fd, static_cast<uint64_t>(st.st_size)};
    // The header, or as much of it as the file holds, read once.
    unsigned char header[itHeaderBytes];
    const size_t held = static_cast<size_t>(std::min<uint64_t>(f.size, sizeof header));
    if (!f.read(0, held, header)) return soundLoaderError;
    if (held < 4 || std::memcmp(header, "IMPM", 4) != 0) return soundBadSignature;
    if (f.size > static_cast<uint64_t>(maxModuleBytes)) return soundNoMemory;
    if (held < sizeof header || !holdsHeaderAndTables(f, header)) return soundLoaderError;
    std::unique_ptr<tSoundModuleData> data(new (std::nothrow) tSoundModuleData);
    if (!data) return soundNoMemory;
    data->sampleBytes = declaredSampleBytes(f, header);
    try {
        beingRead.reserve(beingRead.size() + 1);
    } catch (const std::bad_alloc&) {
        return soundNoMemory;
    }
    // The reader has a handle of its own: the caller closes this one.
    f.fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (f.fd < 0) return soundLoaderError;
    // The library reads the module in the background from the program's
    // next poll on, so that the program goes on at once.
    data->fd = f.fd;
    data->size = f.size;
    data->waiting = true;
    beingRead.push_back(data.get());
    setPollHook(atPoll);
    module->data = data.release();
    return 0;
}

void soundSettle() {
    for (tSoundModuleData* m : std::vector<tSoundModuleData*>(beingRead))
        if (!m->waiting) settle(m);
}

int soundLoadSamples(tSoundPlayer* player, tSoundModule* module) {
    if (!kit.open || !player || !module || !module->data) return 0;
    if (kit.record[8] > 0 && module->data->sampleBytes > static_cast<uint64_t>(kit.record[8]) * 1024) return 0;
    soundStop(player);
    tSoundPlayerData* p = new (std::nothrow) tSoundPlayerData;
    if (!p) return 0;
    p->module = module->data;
    {
        tAudioLock lock;
        // A module's samples sit with one player at a time.
        if (module->data->player) {
            if (kit.active == module->data->player) setActive(nullptr);
            module->data->player->module = nullptr;
        }
        module->data->player = p;
        if (module->data->mod)
            applySettings(module->data->mod);
        else
            module->data->settingsWanted = true;
    }
    player->data = p;
    return 1;
}

int soundPlay(tSoundPlayer* player, tSoundModule* module, int voices) {
    if (!kit.open || !player || !player->data || !module || !module->data) return 0;
    if (player->data->module != module->data || voices < 1 || voices > maxVoices) return 0;
    tSoundPlayerData* p = player->data;
    tAudioLock lock;
    // A fresh module already stands at its start; one played before is
    // taken back there. One still being read loops once it is read.
    if (openmpt_module* mod = p->module->mod) {
        openmpt_module_set_repeat_count(mod, -1);
        if (p->started) openmpt_module_set_position_order_row(mod, 0, 0);
    } else {
        p->module->loopWanted = true;
    }
    p->started = true;
    setActive(p);
    return 1;
}

void soundStop(tSoundPlayer* player) {
    if (!player || !player->data) return;
    tSoundPlayerData* p = player->data;
    {
        tAudioLock lock;
        if (kit.active == p) setActive(nullptr);
        if (p->module && p->module->player == p) p->module->player = nullptr;
    }
    delete p;
    player->data = nullptr;
}

void soundFreeModule(tSoundModule* module) {
    if (!module || !module->data) return;
    tSoundModuleData* m = module->data;
    forget(m);
    {
        tAudioLock lock;
        if (m->player) {
            if (kit.active == m->player) setActive(nullptr);
            m->player->module = nullptr;
            m->player = nullptr;
        }
    }
    // The mixer no longer reaches the module, so it is freed outside the lock.
    if (m->mod) openmpt_module_destroy(m->mod);
    delete m;
    module->data = nullptr;
}

bool soundProbeModule(const char* path, tSoundModuleInfo& info) {
    std::FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f) return false;
    std::vector<unsigned char> bytes;
    const int status = readAll(f, bytes);
    std::fclose(f);
    if (status != 0) return false;
    openmpt_module* mod = createModule(bytes, false);
    if (!mod) return false;
    auto text = [mod](const char* key) {
        const char* value = openmpt_module_get_metadata(mod, key);
        std::string s = value ? value : "";
        openmpt_free_string(value);
        return s;
    };
    info.type = text("type");
    info.title = text("title");
    info.channels = openmpt_module_get_num_channels(mod);
    info.orders = openmpt_module_get_num_orders(mod);
    info.patterns = openmpt_module_get_num_patterns(mod);
    info.instruments = openmpt_module_get_num_instruments(mod);
    info.samples = openmpt_module_get_num_samples(mod);
    info.durationSeconds = openmpt_module_get_duration_seconds(mod);
    openmpt_module_destroy(mod);
    return true;
}

}  // namespace platform
