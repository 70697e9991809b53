// The bodies of the m!:n services. The service table (host/foreign.cpp) is the only place that
// pairs them with family, number and ranks. Monads take (y, self), dyads (x, y, self), where
// self is the derived function, whose ranks the bodies apply themselves.
#pragma once
#include "arrays/array.h"

#define MONAD(name) [[nodiscard]] Value name(Value y, Value self)
#define DYAD(name) [[nodiscard]] Value name(Value x, Value y, Value self)

// Family 0: host commands and scripts (host/host_commands.cpp, host/scripts.cpp)
MONAD(hostCommandOutput);                        // 0!:0
MONAD(hostCommand);                              // 0!:1
MONAD(runScriptShown); DYAD(runScriptShownLogged);  // 0!:2
MONAD(runScriptQuiet); DYAD(runScriptQuietLogged);  // 0!:3
MONAD(exitSession);                              // 0!:55

// Family 1: files (host/files.cpp)
MONAD(fileNonce);                 // 1!:0
MONAD(fileRead);                  // 1!:1
DYAD(fileWrite);                  // 1!:2
DYAD(fileAppend);                 // 1!:3
MONAD(fileSize);                  // 1!:4
MONAD(fileReadIndexed);           // 1!:11
DYAD(fileWriteIndexed);           // 1!:12
MONAD(fileErase);                 // 1!:55

// Family 2: workspace files
DYAD(workspaceFileClasses);                              // 2!:0
MONAD(workspaceFileNames);                               // 2!:1
MONAD(workspaceFileCreate); DYAD(workspaceFileSave);     // 2!:2
MONAD(workspaceFileNonce); DYAD(workspaceFileNonceDyad); // 2!:3
MONAD(workspaceFileLoadAll); DYAD(workspaceFileLoad);    // 2!:4
MONAD(workspaceFileLoadAllNew); DYAD(workspaceFileLoadNew);  // 2!:5
DYAD(workspaceFileErase);                                // 2!:55

// Family 3: type code and binary image
MONAD(typeCodeService);           // 3!:0
MONAD(binaryImageService);        // 3!:1
MONAD(fromBinaryImageService);    // 3!:2

// Family 4: names (host/name_services.cpp)
MONAD(nameClassService);                                 // 4!:0
MONAD(nameListService); DYAD(nameListStartingService);   // 4!:1
MONAD(eraseNameService);                                 // 4!:55

// Family 5: representations; 5!:0 is an adverb whose monad takes the representation
MONAD(representedValueAdverb);    // 5!:0
MONAD(atomicRepService);          // 5!:1
MONAD(boxedRepService);           // 5!:2
MONAD(linearRepService);          // 5!:3
MONAD(treeRepService);            // 5!:4

// Family 6: time (host/clock_services.cpp)
MONAD(dateTime);                  // 6!:0
MONAD(sessionSeconds);            // 6!:1
MONAD(sentenceSeconds);           // 6!:2
MONAD(waitSeconds);               // 6!:3

// Family 7: workspace statistics (host/workspace_statistics.cpp)
MONAD(workspaceInUse);            // 7!:0
MONAD(workspaceAllocatedTotal);   // 7!:1
MONAD(sentenceSpace);             // 7!:2

// Family 9: session parameters (host/session_parameters.cpp)
MONAD(randomSeedQuery);    MONAD(randomSeedSet);     // 9!:0 9!:1
MONAD(maxValueBytesQuery); MONAD(maxValueBytesSet);  // 9!:2 9!:3
MONAD(echoPrefixQuery);    MONAD(echoPrefixSet);     // 9!:4 9!:5
MONAD(boxCharsQuery);      MONAD(boxCharsSet);       // 9!:6 9!:7
MONAD(errorMessagesQuery); MONAD(errorMessagesSet);  // 9!:8 9!:9

// Family 128: matrix services
MONAD(qrDecomposeService);        // 128!:0
MONAD(triangularInverseService);  // 128!:1

#undef MONAD
#undef DYAD

// Family 10, the extension slot (host/extensions.cpp): the bodies of extension n.
struct ExtensionBodies {
    Value (*monad)(Value y, Value self);
    Value (*dyad)(Value x, Value y, Value self);
};
// The bodies of extension n, or null when there is none.
const ExtensionBodies* lookupExtension(int32_t n);
