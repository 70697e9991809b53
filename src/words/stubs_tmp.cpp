// Temporary placeholders, replaced by the real word formation, parser and symbol tables.
#include "words/word_formation.h"
#include "words/parser.h"
#include "words/symbols.h"
#include "functions/primitive_entries.h"
#include "arrays/workspace.h"
#include "session/errors.h"
