/* libquarn: the Quarn 4.1 interpreter as a library.

   One interpreter per process: quarnCreate builds its workspace once, and every later call works
   on that workspace. Calls come from one client thread at a time; only quarnInterrupt may come
   from anywhere (another thread, a signal handler). Sentences run on the library's own thread,
   whose stack is deep enough for the interpreter's deepest recursion; the caller waits.

   Every call returns a status: QUARN_OK (0), one of the interpreter's error codes 1 to 18
   ("break" to "ws full"; quarnStatusText gives the message), or a negative code for a misuse of
   the library itself.

   Values are handed out as handles (const QuarnValue*). A handle is valid until the next
   quarnExecute, quarnAssign or quarnDestroy; copy what you need out of it before then. */
#ifndef QUARN_H
#define QUARN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUARN_API __attribute__((visibility("default")))

/* Value types: the interpreter's own type codes. The first six are nouns. */
enum QuarnType {
    QUARN_BOOL = 0x1,        /* one byte each, 0 or 1 */
    QUARN_CHAR = 0x2,        /* one byte each, any of 0 to 255 */
    QUARN_INT = 0x4,         /* int32_t */
    QUARN_FLOAT = 0x8,       /* double */
    QUARN_COMPLEX = 0x10,    /* two doubles each: real, then imaginary */
    QUARN_BOX = 0x20,        /* const QuarnValue* each: the boxed value */
    QUARN_VERB = 0x40,
    QUARN_ADVERB = 0x80,
    QUARN_CONJUNCTION = 0x100
};

enum QuarnStatus {
    QUARN_OK = 0,
    QUARN_BREAK = 1,
    QUARN_DOMAIN_ERROR = 3,
    QUARN_ILL_FORMED_NAME = 4,
    QUARN_LIMIT_ERROR = 9,
    QUARN_VALUE_ERROR = 17,
    QUARN_WS_FULL = 18,
    /* codes 1 to 18 are all the interpreter's; the ones above are those the library itself returns */
    QUARN_NOT_CREATED = -1,      /* no interpreter: quarnCreate has not succeeded */
    QUARN_ALREADY_CREATED = -2,  /* quarnCreate called a second time in this process */
    QUARN_BAD_ARGUMENT = -3,     /* a null pointer, a type that is no noun, a negative length */
    QUARN_NO_WORKSPACE = -4      /* the workspace could not be built */
};

typedef struct QuarnValue QuarnValue;

/* What one sentence did. The texts stay valid until the next quarnExecute. */
typedef struct QuarnOutcome {
    int status;                   /* QUARN_OK or the sentence's error code */
    const char* message;          /* the error's message ("domain error"), "" on success */
    const char* output;           /* what the sentence wrote (the lines of scripts it ran with
                                     display), then its displayed result: rows ended by newlines,
                                     exactly as the console shows them, box frames in the current
                                     box characters; on an error, what was written before it */
    size_t outputLength;          /* bytes of output; rows may hold NUL characters */
    const unsigned char* frames;  /* outputLength bytes: 0 for a data byte, 1 + k for a frame
                                     cell of the displayed result drawn with box character k
                                     (0 top-left ... 10 horizontal); script output is all data */
    const QuarnValue* result;     /* the sentence's value when it was displayed, else NULL */
} QuarnOutcome;

/* A view of one value; its pointers are valid as long as the handle it came from. */
typedef struct QuarnNoun {
    uint32_t type;          /* a QuarnType */
    int32_t rank;
    int32_t count;          /* number of elements: the product of the shape */
    const int32_t* shape;   /* rank lengths */
    const void* data;       /* count elements in row-major order; NULL for a function */
} QuarnNoun;

/* A literal table: the picture the console would show for a value. */
typedef struct QuarnPicture {
    int32_t rows;
    int32_t columns;
    const char* chars;      /* rows × columns bytes, no newlines */
} QuarnPicture;

/* Builds the workspace. A second call, even after quarnDestroy, is QUARN_ALREADY_CREATED. Signal
   handlers of the process are left as they were: the client decides what its interrupt key does. */
QUARN_API int quarnCreate(void);

/* Executes one sentence of length bytes (it may hold NULs) as the console executes a line. */
QUARN_API int quarnExecute(const char* sentence, size_t length, QuarnOutcome* outcome);

/* The value of a global name; QUARN_VALUE_ERROR when it has none. */
QUARN_API int quarnReadName(const char* name, const QuarnValue** value);

QUARN_API int quarnDescribe(const QuarnValue* value, QuarnNoun* noun);

/* A new noun of the given type and shape from count elements at data (for QUARN_BOX, count
   handles, none NULL). Booleans must be 0 or 1. The noun lives until the next quarnExecute. */
QUARN_API int quarnMakeNoun(uint32_t type, int32_t rank, const int32_t* shape, const void* data,
                            const QuarnValue** value);

/* Assigns a noun to a global name, as `name =: value` would. */
QUARN_API int quarnAssign(const char* name, const QuarnValue* value);

/* The literal table the format monad gives for the value (a box's contents, drawn as in a box). */
QUARN_API int quarnPicture(const QuarnValue* value, QuarnPicture* picture);

/* Makes the running sentence stop with "break"; the workspace keeps every name. Does nothing
   when no sentence is running. Async-signal-safe. */
QUARN_API void quarnInterrupt(void);

/* Stops the library's thread. The workspace is not rebuilt in this process afterwards. */
QUARN_API void quarnDestroy(void);

/* The message of a status: "domain error", "interpreter already created", "" for QUARN_OK. */
QUARN_API const char* quarnStatusText(int status);

#ifdef __cplusplus
}
#endif

#endif
