// The sound kit on libopenmpt (loading and mixing) and an output device
// (device.h), or on the headless clock with a WAV file for output.
#include "platform/sound/sound.h"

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
#include <new>
#include <string>
#include <vector>

#include "platform/headless/sound_out.h"
#include "platform/platform.h"
#include "platform/poll_hook.h"
#include "platform/sound/device.h"
#include "platform/sound/mixer.h"
#include "platform/sound/module_checks.h"
#include "platform/sound/reasons.h"
#include "platform/sound/records.h"
#include "platform/sound/setup.h"

namespace platform {

struct tSoundFile {
    std::FILE* file = nullptr;
};

namespace {

constexpr int minRate = 8000;
constexpr int maxRate = 192000;
constexpr int maxVoices = 256;

struct tKit {
    bool open = false;
    int32_t record[soundSetupFields] = {};
    int32_t rate = 44100;
    bool device = false;  // an output device is open
};
tKit kit;

// The modules loaded since the last poll, to be read there.
std::vector<tSoundModuleData*> waiting;

// The device's audio lock, while the kit changes what the mixer reads (none
// without a device: the headless output mixes on the program's own thread).
class tAudioLock {
public:
    tAudioLock() : device(kit.device) {
        if (device) sounddevice::lock();
    }
    ~tAudioLock() {
        if (device) sounddevice::unlock();
    }
    tAudioLock(const tAudioLock&) = delete;
    tAudioLock& operator=(const tAudioLock&) = delete;

private:
    bool device;
};

// The mixer turns to another player, or to none: the device drops what it
// mixed ahead. Called with the audio lock held.
void setActive(tSoundPlayerData* p) {
    soundmixer::setPlayer(p);
    if (kit.device) sounddevice::restart();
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

// The whole file into memory; a negative result code when that fails.
int readAll(std::FILE* f, std::vector<unsigned char>& out) {
    if (std::fseek(f, 0, SEEK_END) != 0) return soundLoaderError;
    const long size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) return soundLoaderError;
    if (static_cast<uint64_t>(size) > modulechecks::maxModuleBytes) return soundNoMemory;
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

// The whole file from the module's own handle, which is closed; false when
// it cannot be read whole.
bool readWhole(int fd, uint64_t size, std::vector<unsigned char>& bytes) {
    bool whole = true;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        whole = false;
    }
    for (size_t done = 0; whole && done < bytes.size();) {
        const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        whole = got > 0;
        if (whole) done += static_cast<size_t>(got);
    }
    close(fd);
    return whole;
}

void forgetWaiting(tSoundModuleData* m) { waiting.erase(std::remove(waiting.begin(), waiting.end(), m), waiting.end()); }

// At the program's poll: the modules loaded since are read, after the
// program has drawn what it drew before polling (the menu's first frame).
void atPoll() {
    while (!waiting.empty()) readWaitingModule(waiting.front());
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
    if (out && *out && !headlesssound::open(out, kit.rate)) {
        noteOutputFailed();
        return 0;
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
    int32_t rate = kit.rate;
    if (!sounddevice::open(pick, names, rate, bufferFrames())) {
        sayNoSoundDevice();
        sounddevice::close();
        return 0;
    }
    kit.rate = rate;
    soundmixer::setRate(rate);
    kit.device = true;
    kit.open = true;
    return 1;
}

}  // namespace

void readWaitingModule(tSoundModuleData* m) {
    if (!m || m->fd < 0) return;
    forgetWaiting(m);
    std::vector<unsigned char> bytes;
    const bool whole = readWhole(m->fd, m->size, bytes);
    m->fd = -1;
    openmpt_module* mod = whole ? createModule(bytes, true) : nullptr;
    tAudioLock lock;
    m->mod = mod;
    if (!mod || !m->player) return;
    // The samples were taken, and perhaps played, before the module was read.
    applySettings(mod);
    if (m->player->started) openmpt_module_set_repeat_count(mod, -1);
}

void soundSetupDefaults(int32_t record[soundSetupFields]) {
    static const int32_t defaults[soundSetupFields] = {0, 1, 44100, 1, 1, 1, 100, 100, 0, 0, 0, 8192, 0};
    std::copy(std::begin(defaults), std::end(defaults), record);
}

int soundInit(const int32_t record[soundSetupFields]) {
    soundClose();
    std::copy(record, record + soundSetupFields, kit.record);
    kit.rate = record[2];
    if (kit.rate < minRate || kit.rate > maxRate) return 0;
    soundmixer::setRate(kit.rate);
    return isHeadless() ? initHeadless() : initDevice();
}

void soundClose() {
    if (!kit.open) return;
    {
        tAudioLock lock;
        soundmixer::setPlayer(nullptr);
    }
    if (kit.device) {
        sounddevice::close();
        kit.device = false;
    }
    headlesssound::close();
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
    // module at the next poll.
    struct stat st;
    const int fd = fileno(file->file);
    if (fstat(fd, &st) != 0 || st.st_size < 0) return soundLoaderError;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const modulechecks::tModuleCheck check = modulechecks::checkModuleFile(fd, size);
    if (check.result != 0) return check.result;
    std::unique_ptr<tSoundModuleData> data(new (std::nothrow) tSoundModuleData);
    if (!data) return soundNoMemory;
    data->sampleBytes = check.sampleBytes;
    try {
        waiting.reserve(waiting.size() + 1);
    } catch (const std::bad_alloc&) {
        return soundNoMemory;
    }
    // The module keeps a handle of its own until it is read: the caller
    // closes this one.
    data->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (data->fd < 0) return soundLoaderError;
    data->size = size;
    waiting.push_back(data.get());
    setPollHook(atPoll);
    module->data = data.release();
    return 0;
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
            if (soundmixer::player() == module->data->player) setActive(nullptr);
            module->data->player->module = nullptr;
        }
        module->data->player = p;
        // One not read yet takes the settings once it is.
        if (module->data->mod) applySettings(module->data->mod);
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
    // taken back there. One not read yet loops once it is read.
    if (openmpt_module* mod = p->module->mod) {
        openmpt_module_set_repeat_count(mod, -1);
        if (p->started) openmpt_module_set_position_order_row(mod, 0, 0);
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
        if (soundmixer::player() == p) setActive(nullptr);
        if (p->module && p->module->player == p) p->module->player = nullptr;
    }
    delete p;
    player->data = nullptr;
}

void soundFreeModule(tSoundModule* module) {
    if (!module || !module->data) return;
    tSoundModuleData* m = module->data;
    // One not read yet is never read.
    if (m->fd >= 0) {
        forgetWaiting(m);
        close(m->fd);
        m->fd = -1;
    }
    {
        tAudioLock lock;
        if (m->player) {
            if (soundmixer::player() == m->player) setActive(nullptr);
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
