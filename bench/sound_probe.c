/* Preloaded into the game by sound_run.py: writes one line per OpenAL source
 * start, placement and stop, naming the sound file it plays, with the time on
 * the monotonic clock, to the file named by SOUND_PROBE_LOG. The game itself
 * is unchanged; this only listens to its calls into OpenAL and libsndfile. */
#define _GNU_SOURCE
#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>
#include <sndfile.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Buffer and source names index the tables directly; names of 65536 and above are still forwarded
   to OpenAL but not tracked. */
#define SLOTS 65536
/* Links libsndfile to OpenAL: a buffer being filled is credited to the file opened last, so each
   file's upload has to come before the next open. */
static char lastOpened[96];
static char bufferFile[SLOTS][96];
static char sourceFile[SLOTS][96];
static int sourceStarted[SLOTS];
static FILE* out;

static double Now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void Line(const char* kind, const char* file, double a, double b)
{
    /* The log opens at the first event. With no path set, lines go to /dev/null, which leaves the
       stream non-null and avoids reopening it every time. */
    if (!out) {
        const char* path = getenv("SOUND_PROBE_LOG");
        out = fopen(path ? path : "/dev/null", "w");
        if (!out)
            return;
    }
    /* A dash stands in for an empty name, so the columns keep their places. */
    fprintf(out, "%.6f %s %s %.4f %.4f\n", Now(), kind, file[0] ? file : "-", a, b);
    fflush(out);
}

/* RTLD_NEXT finds the next definition after this library, the real function; a plain call by name
   would come back to the wrapper. */
#define NEXT(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static const char* BaseName(const char* path)
{
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

SNDFILE* sf_open(const char* path, int mode, SF_INFO* info)
{
    snprintf(lastOpened, sizeof lastOpened, "%s", BaseName(path));
    return NEXT(sf_open)(path, mode, info);
}

ALCcontext* alcCreateContext(ALCdevice* device, const ALCint* attributes)
{
    ALCcontext* context = NEXT(alcCreateContext)(device, attributes);
    Line("context", "", 0.0, 0.0);
    return context;
}

void alBufferData(ALuint buffer, ALenum format, const ALvoid* data, ALsizei size, ALsizei rate)
{
    if (buffer < SLOTS)
        snprintf(bufferFile[buffer], sizeof bufferFile[buffer], "%s", lastOpened);
    NEXT(alBufferData)(buffer, format, data, size, rate);
}

static void Bind(ALuint source, ALuint buffer)
{
    if (source >= SLOTS || buffer >= SLOTS)
        return;
    /* The name is copied, so refilling the buffer for another file later does not rename this
       source. */
    memcpy(sourceFile[source], bufferFile[buffer], sizeof sourceFile[source]);
    sourceStarted[source] = 0;
}

void alSourcei(ALuint source, ALenum parameter, ALint value)
{
    /* Zero detaches the buffer; the old name stays so that deletion can still report it. */
    if (parameter == AL_BUFFER && value)
        Bind(source, (ALuint)value);
    NEXT(alSourcei)(source, parameter, value);
}

void alSourceQueueBuffers(ALuint source, ALsizei count, const ALuint* buffers)
{
    /* Only the first queueing binds. Binding again on each refill of a stream would clear the
       started flag and let a later play log a second start. */
    if (count > 0 && source < SLOTS && !sourceFile[source][0])
        Bind(source, buffers[0]);
    NEXT(alSourceQueueBuffers)(source, count, buffers);
}

void alSource3f(ALuint source, ALenum parameter, ALfloat x, ALfloat y, ALfloat z)
{
    if (parameter == AL_POSITION && source < SLOTS)
        Line("place", sourceFile[source], x, z);
    NEXT(alSource3f)(source, parameter, x, y, z);
}

void alSourcePlay(ALuint source)
{
    /* Playing again with the same binding, as after a pause, logs no new start. */
    if (source < SLOTS && !sourceStarted[source]) {
        sourceStarted[source] = 1;
        Line("start", sourceFile[source], 0.0, 0.0);
    }
    NEXT(alSourcePlay)(source);
}

void alDeleteSources(ALsizei count, const ALuint* sources)
{
    for (ALsizei i = 0; i < count; ++i) {
        /* The end is logged at deletion, not when the sound runs out. Clearing the name lets a
           reused source number bind afresh when buffers are queued. */
        if (sources[i] < SLOTS && sourceFile[sources[i]][0]) {
            Line("end", sourceFile[sources[i]], 0.0, 0.0);
            sourceFile[sources[i]][0] = 0;
        }
    }
    NEXT(alDeleteSources)(count, sources);
}
