"""Nouns to Python values and back.

Quarn to Python: a scalar becomes a number (bool, int, float, complex) or, for a character, a
one-character str; a list of characters becomes a str; other arrays become nested lists, first
axis outermost, with the rows of a character array as str; a boxed array holds Box objects.
Python to Quarn: the same forms back, where a str is always a list of characters and a nested
list must be rectangular with leaves of one kind (numbers promote bool < int < float < complex;
an int beyond 32 bits becomes floating, as integer overflow does). Texts are bytes in Quarn:
str goes as UTF-8, and bytes that are not UTF-8 come back through surrogate escapes, so both
directions are lossless. With NumPy, ndarrays go both ways too.
"""
import array
import ctypes
import numbers
import sys

from . import _library as L

INT32_MIN, INT32_MAX = -2**31, 2**31 - 1
_TEXT_ENCODING = ("utf-8", "surrogateescape")


class Box:
    """One boxed item: the value it holds."""
    __slots__ = ("value",)

    def __init__(self, value):
        self.value = value

    def __eq__(self, other):
        return isinstance(other, Box) and _same(self.value, other.value)

    def __repr__(self):
        return f"Box({self.value!r})"


def _same(a, b):
    try:
        import numpy
        if isinstance(a, numpy.ndarray) or isinstance(b, numpy.ndarray):
            return numpy.array_equal(a, b)
    except ImportError:
        pass
    return a == b


# Element type: (array typecode, elements per item) for the numeric types read through `array`.
_LAYOUT = {L.BOOL: ("B", 1), L.CHAR: ("B", 1), L.INT: ("i", 1), L.FLOAT: ("d", 1), L.COMPLEX: ("d", 2)}
_ITEM_SIZE = {L.BOOL: 1, L.CHAR: 1, L.INT: 4, L.FLOAT: 8, L.COMPLEX: 16, L.BOX: ctypes.sizeof(ctypes.c_void_p)}


def describe(lib, handle):
    noun = L.Noun()
    lib.quarnDescribe(handle, ctypes.byref(noun))
    shape = tuple(noun.shape[i] for i in range(noun.rank))
    return noun, shape


def box_handles(noun):
    """The handles of the values a boxed noun holds, in ravel order."""
    return list((ctypes.c_void_p * noun.count).from_address(noun.data)) if noun.count else []


def _raw(noun):
    return ctypes.string_at(noun.data, noun.count * _ITEM_SIZE[noun.type]) if noun.count else b""


def _elements(lib, noun, numpy):
    """The elements in ravel order as Python values (characters as one-byte bytes)."""
    if noun.type == L.BOX:
        return [Box(to_python(lib, h, numpy)) for h in box_handles(noun)]
    raw = _raw(noun)
    if noun.type == L.CHAR:
        return [raw[i:i + 1] for i in range(len(raw))]
    code, width = _LAYOUT[noun.type]
    items = array.array(code, raw).tolist()
    if noun.type == L.BOOL:
        return [bool(b) for b in items]
    if noun.type == L.COMPLEX:
        return [complex(items[i], items[i + 1]) for i in range(0, len(items), 2)]
    return items


def _nest(items, shape, join_rows):
    """Nested lists of the given shape from items in ravel order; join_rows makes rows str."""
    if not shape:
        return items[0]
    if len(shape) == 1:
        return join_rows(items) if join_rows else list(items)
    step = len(items) // shape[0] if shape[0] else 0
    return [_nest(items[i * step:(i + 1) * step], shape[1:], join_rows) for i in range(shape[0])]


def _text(chars):
    return b"".join(chars).decode(*_TEXT_ENCODING)


def to_python(lib, handle, numpy=False):
    noun, shape = describe(lib, handle)
    if not noun.type & 0x3f:
        raise TypeError("the value is a function, not a noun")
    if numpy:
        return _to_numpy(lib, noun, shape)
    items = _elements(lib, noun, numpy)
    if noun.type == L.CHAR:
        return _text(items) if not shape else _nest(items, shape, _text)
    return _nest(items, shape, None)


def _to_numpy(lib, noun, shape):
    import numpy as np
    if noun.type == L.BOX:
        out = np.empty(noun.count, dtype=object)
        for i, box in enumerate(_elements(lib, noun, True)):
            out[i] = box
        return out.reshape(shape)
    dtype = {L.BOOL: np.bool_, L.CHAR: "S1", L.INT: np.int32, L.FLOAT: np.float64, L.COMPLEX: np.complex128}[noun.type]
    return np.frombuffer(_raw(noun), dtype=dtype).reshape(shape).copy()


# ---- Python to Quarn ----

_NUMBER_RANK = {L.BOOL: 0, L.INT: 1, L.FLOAT: 2, L.COMPLEX: 3}


def _kind_of_number(x):
    if isinstance(x, bool) or type(x).__name__ == "bool_":
        return L.BOOL
    if isinstance(x, numbers.Integral):
        return L.INT if INT32_MIN <= x <= INT32_MAX else L.FLOAT
    if isinstance(x, numbers.Real):
        return L.FLOAT
    if isinstance(x, numbers.Complex):
        return L.COMPLEX
    raise TypeError(f"no Quarn noun for {type(x).__name__}")


def _shape_and_leaves(value, leaves):
    """The shape of a nested value; appends its leaves as (kind, item) in ravel order."""
    if isinstance(value, (list, tuple)):
        shapes = {_shape_and_leaves(x, leaves) for x in value}
        if len(shapes) > 1:
            raise ValueError("a nested list for a Quarn array must be rectangular")
        return (len(value),) + (shapes.pop() if shapes else ())
    if isinstance(value, (str, bytes)):
        data = value.encode(*_TEXT_ENCODING) if isinstance(value, str) else value
        leaves.extend((L.CHAR, b) for b in data)
        return (len(data),)
    if isinstance(value, Box):
        leaves.append((L.BOX, value.value))
        return ()
    leaves.append((_kind_of_number(value), value))
    return ()


def _common_type(kinds):
    if not kinds:
        return L.BOOL  # the empty list
    if kinds <= set(_NUMBER_RANK):
        return max(kinds, key=_NUMBER_RANK.get)
    if len(kinds) == 1:
        return kinds.pop()
    raise TypeError("a Quarn array holds numbers, characters or boxes, not a mixture")


def _pack(lib, kind, items):
    """The element buffer of the given type for a list of Python items."""
    if kind in (L.BOOL, L.CHAR):
        return ctypes.create_string_buffer(bytes(int(x) for x in items), max(1, len(items)))
    if kind == L.INT:
        return array.array("i", [int(x) for x in items])
    if kind == L.FLOAT:
        return array.array("d", [float(x) for x in items])
    if kind == L.COMPLEX:
        parts = array.array("d")
        for x in items:
            parts.extend((complex(x).real, complex(x).imag))
        return parts
    handles = [from_python(lib, x) for x in items]
    return (ctypes.c_void_p * max(1, len(handles)))(*handles)


def make_noun(lib, kind, shape, buffer):
    shape_array = (ctypes.c_int32 * max(1, len(shape)))(*shape)
    if isinstance(buffer, array.array):
        address = buffer.buffer_info()[0]
    else:
        address = ctypes.addressof(buffer)
    handle = L.Handle()
    status = lib.quarnMakeNoun(kind, len(shape), shape_array, address, ctypes.byref(handle))
    if status:
        from . import QuarnError
        raise QuarnError(status, lib.quarnStatusText(status).decode())
    return handle.value


def from_python(lib, value):
    """A handle to a new noun holding value; it lives until the next sentence is executed."""
    if "numpy" in sys.modules:
        import numpy as np
        if isinstance(value, np.ndarray):
            return _from_numpy(lib, value)
        if isinstance(value, np.generic):
            value = value.item()
    leaves = []
    shape = _shape_and_leaves(value, leaves)
    kind = _common_type({k for k, _ in leaves})
    return make_noun(lib, kind, shape, _pack(lib, kind, [x for _, x in leaves]))


def _from_numpy(lib, value):
    import numpy as np
    kind = {"b": L.BOOL, "i": L.INT, "u": L.INT, "f": L.FLOAT, "c": L.COMPLEX}.get(value.dtype.kind)
    if value.dtype.kind == "S" and value.dtype.itemsize == 1:
        kind = L.CHAR
    if kind is None:
        return from_python(lib, value.tolist())
    if kind == L.INT and value.size and (value.min() < INT32_MIN or value.max() > INT32_MAX):
        kind = L.FLOAT
    dtype = {L.BOOL: np.uint8, L.CHAR: np.uint8, L.INT: np.int32, L.FLOAT: np.float64, L.COMPLEX: np.complex128}[kind]
    data = np.ascontiguousarray(value.astype(dtype, copy=False))
    buffer = ctypes.create_string_buffer(data.tobytes(), max(1, data.nbytes))
    return make_noun(lib, kind, value.shape, buffer)
