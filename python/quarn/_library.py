"""The ctypes binding of libquarn (src/api/quarn.h)."""
import ctypes
import os
from pathlib import Path

BOOL, CHAR, INT, FLOAT, COMPLEX, BOX = 0x1, 0x2, 0x4, 0x8, 0x10, 0x20
VERB, ADVERB, CONJUNCTION = 0x40, 0x80, 0x100
BREAK_STATUS = 1
ALREADY_CREATED = -2

Handle = ctypes.c_void_p


class Outcome(ctypes.Structure):
    _fields_ = [("status", ctypes.c_int),
                ("message", ctypes.c_char_p),
                ("output", ctypes.c_void_p),
                ("outputLength", ctypes.c_size_t),
                ("frames", ctypes.c_void_p),
                ("result", Handle)]


class Noun(ctypes.Structure):
    _fields_ = [("type", ctypes.c_uint32),
                ("rank", ctypes.c_int32),
                ("count", ctypes.c_int32),
                ("shape", ctypes.POINTER(ctypes.c_int32)),
                ("data", ctypes.c_void_p)]


class Picture(ctypes.Structure):
    _fields_ = [("rows", ctypes.c_int32),
                ("columns", ctypes.c_int32),
                ("chars", ctypes.c_void_p)]


def _library_path():
    """QUARN_LIBRARY when set, else the library of the release build beside this source tree."""
    given = os.environ.get("QUARN_LIBRARY")
    if given:
        return given
    return str(Path(__file__).resolve().parents[2] / "build" / "release" / "libquarn.so")


def load():
    lib = ctypes.CDLL(_library_path())
    signatures = {
        "quarnCreate": ([], ctypes.c_int),
        "quarnExecute": ([ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(Outcome)], ctypes.c_int),
        "quarnReadName": ([ctypes.c_char_p, ctypes.POINTER(Handle)], ctypes.c_int),
        "quarnDescribe": ([Handle, ctypes.POINTER(Noun)], ctypes.c_int),
        "quarnMakeNoun": ([ctypes.c_uint32, ctypes.c_int32, ctypes.POINTER(ctypes.c_int32), ctypes.c_void_p,
                           ctypes.POINTER(Handle)], ctypes.c_int),
        "quarnAssign": ([ctypes.c_char_p, Handle], ctypes.c_int),
        "quarnPicture": ([Handle, ctypes.POINTER(Picture)], ctypes.c_int),
        "quarnInterrupt": ([], None),
        "quarnDestroy": ([], None),
        "quarnStatusText": ([ctypes.c_int], ctypes.c_char_p),
    }
    for name, (arguments, result) in signatures.items():
        function = getattr(lib, name)
        function.argtypes = arguments
        function.restype = result
    return lib
