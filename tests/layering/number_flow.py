"""Where a number reaches a place that takes a UI text number or a window
message number, across the whole tree (the layering check's number rules).

A reading of the source text that follows values by name, in every file of
the program folders at once:
  - each file is cut into its functions and lambdas (their parameters and
    locals), its structs and classes (their fields, their static members),
    its enumerators, its object-like macros and the constants and variables
    at namespace scope;
  - a name is taken for the declaration that the place it stands in sees: a
    parameter or local of the function around it, a field of the method's
    class, else a constant, variable, enumerator or macro of the file or of
    a header it includes (the compiler's own include lists where the build
    has them);
  - a value flows into a name from its initialiser (`=`, braces or
    parentheses), an assignment, a comparison (`==`, `!=`), a `case` of a
    `switch` on it, a range-for over a container, the arguments of every
    call of the function or lambda whose parameter it is, and the `return`s
    of a function whose result is used;
  - a struct's field is one name for the whole tree: it takes the values of
    every brace list of the struct (a table of rows, a `return {...}`, a
    brace list handed to a function or pushed into a vector, nested in a
    larger struct), of its default initialiser and its constructors'
    initialiser lists, and of `x.field = ...`; a member read takes the field
    of the struct the object's declared type names, or, when that is not
    known (`auto`, a template), the fields of that name of every struct the
    file sees;
  - of a sum only the first operand counts (an offset added to a named
    number is no number of its own).

  - a name that cannot hold a number (a pointer to text, a floating point
    value, an object of a struct) is not followed.

Tree(parse_tree(...)) holds the parsed files; Flow(tree, ...) follows the
values back from what it is given (the arguments of GetUiMessage calls,
the `type` field of GuiMessage) and returns every integer literal that
reaches them, with the place it is written in.
"""
import bisect
import os
import re
from collections import defaultdict

CODE_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
PREPROCESSOR = re.compile(r"^[ \t]*#(?:[^\n\\]|\\.)*", re.M | re.S)
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)[ \t]+([^\n]+)$", re.M)
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
INTEGER = re.compile(r"(0[xX][0-9a-fA-F]+|0[bB][01]+|\d+)[uUlL]*")
WORD = re.compile(r"[A-Za-z_]\w*")

KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "break", "case", "catch", "class", "co_await", "co_return",
    "co_yield", "concept", "const", "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype",
    "default", "delete", "do", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "for",
    "friend", "goto", "if", "inline", "mutable", "namespace", "new", "noexcept", "not", "nullptr", "operator",
    "or", "private", "protected", "public", "register", "reinterpret_cast", "requires", "return", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "throw", "true", "try",
    "typedef", "typeid", "typename", "union", "using", "virtual", "volatile", "while", "override", "final",
}
# Words that may stand in front of a type.
DECL_SPECIFIERS = ("const", "constexpr", "static", "inline", "volatile", "extern", "thread_local", "mutable",
                   "unsigned", "signed", "long", "short", "struct", "typename", "constinit")
SCALARS = {"int", "unsigned", "signed", "short", "long", "char", "bool", "float", "double", "size_t", "ssize_t",
           "int8_t", "int16_t", "int32_t", "int64_t", "uint8_t", "uint16_t", "uint32_t", "uint64_t", "uintptr_t",
           "intptr_t", "ptrdiff_t", "wchar_t", "char16_t", "char32_t"}
CASTS = SCALARS | {"static_cast", "reinterpret_cast", "const_cast", "int_cast"}
NOT_NUMBERS = {"float", "double", "bool", "void", "string", "string_view", "wstring", "nullptr_t", "function"}
CONTAINERS = {"vector", "array", "span", "initializer_list", "deque", "list", "basic_string_view"}
# Calls that hand back an element of the container they are called on.
ELEMENT_CALLS = {"begin", "end", "rbegin", "rend", "cbegin", "cend", "front", "back", "at", "data", "operator[]"}
# Calls on a container whose arguments are its elements.
ELEMENT_TAKERS = {"push_back", "emplace_back", "insert", "push_front", "assign"}
CONTROL = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof", "static_assert",
           "noexcept", "new", "delete", "throw", "typeid", "requires", "co_return", "co_await", "alignas",
           "defined", "__attribute__", "operator"}

DECL = re.compile(
    r"(?<![\w.>:~])"
    r"(?P<type>(?:(?:const|constexpr|static|inline|volatile|extern|thread_local|mutable|unsigned|signed|long"
    r"|short|typename|constinit)\s+)*"
    r"(?:::)?[A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*(?:\s*<(?:[^<>;{}()]|<[^<>;{}()]*>|\([^()]*\))*>)?"
    r"(?:\s*::\s*[A-Za-z_]\w*)*(?:\s+const\b)?)"
    r"(?P<ptr>\s*[*&]+\s*(?:const\s+)?|\s+)"
    r"(?P<name>[A-Za-z_]\w*)\s*"
    r"(?P<dims>(?:\[[^\]]*\]\s*)*)"
    r"(?P<after>=(?!=)|\{|\(|;|,|:(?!:)|\))")
CALL_HEAD = re.compile(r"(~?[A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)\s*(?:<(?:[^<>;{}()]|<[^<>;{}()]*>)*>\s*)?\(")
LAMBDA = re.compile(r"\[([^\[\]]*)\]\s*(\()?")
STRUCT_HEAD = re.compile(r"\b(struct|class|union)\s+(?:alignas\s*\([^)]*\)\s*)?(?:\[\[[^\]]*\]\]\s*)?"
                         r"([A-Za-z_]\w*)?\s*(?:final\s*)?(?::\s*([^;{]*))?\{")
ENUM_HEAD = re.compile(r"\benum\b(?:\s+(?:class|struct))?\s*([A-Za-z_]\w*)?\s*(?::\s*[\w:\s]+)?\{")
ALIAS = re.compile(r"\busing\s+([A-Za-z_]\w*)\s*=\s*(?:typename\s+)?([\w:<>,\s*&]+?)\s*;")
TYPEDEF = re.compile(r"\btypedef\s+([\w:<>,\s*&]+?)\s+([A-Za-z_]\w*)\s*;")
SPECIFIERS_AFTER = re.compile(r"\s*(?:(?:const|volatile|noexcept(?:\s*\([^()]*\))?|override|final|mutable|constexpr"
                              r"|&&|&)\b\s*|->\s*[\w:<>,\s*&]+?(?=\s*[{:;=]))*")
MEMBER_FIRST = re.compile(r"\s*(?P<type>[^={]+?)(?P<ptr>[\s*&]+)(?P<name>[A-Za-z_]\w*)\s*"
                          r"(?P<dims>(?:\[[^\]]*\]\s*)*)(?::\s*\d+\s*)?(?:(?P<init>=|\{)|\s*$)", re.S)
MEMBER_NEXT = re.compile(r"\s*(?P<ptr>[*&\s]*)(?P<name>[A-Za-z_]\w*)\s*"
                         r"(?P<dims>(?:\[[^\]]*\]\s*)*)(?::\s*\d+\s*)?(?:(?P<init>=|\{)|\s*$)", re.S)
ACCESS = re.compile(r"\b(?:public|private|protected)\s*:(?!:)")


def code_only(text):
    """The text with comments removed, string and character literals emptied
    and preprocessor lines blanked; lines and offsets stay where they were."""
    def blank(m):
        s = m.group(0)
        if s[0] == '"':
            return '"' + " " * (len(s) - 2) + '"'
        if s[0] == "'":
            return "'" + " " * (len(s) - 2) + "'"
        return re.sub(r"[^\n]", " ", s)
    text = CODE_NOISE.sub(blank, text)
    return PREPROCESSOR.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def closing(text, start, opening="([{", close=")]}"):
    """The index just past the bracket that closes the one open before start."""
    depth = 1
    for i in range(start, len(text)):
        c = text[i]
        if c in opening:
            depth += 1
        elif c in close:
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def split_top(text, separators, offset=0):
    """(part, offset of part) for text cut at separators outside every bracket."""
    parts, depth, start = [], 0, 0
    for i, c in enumerate(text):
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and c in separators:
            parts.append((text[start:i], offset + start))
            start = i + 1
    parts.append((text[start:], offset + start))
    return parts


def stripped(text, offset):
    """text without the white space around it, and the offset of what is left."""
    lead = len(text) - len(text.lstrip())
    return text.strip(), offset + lead


class Type:
    """A declared type as far as the flows need it: the name it ends in, and
    how many levels of array, container or pointer stand around it."""
    __slots__ = ("base", "depth", "std_array")

    def __init__(self, base, depth=0, std_array=False):
        self.base, self.depth, self.std_array = base, depth, std_array

    def element(self):
        return Type(self.base, max(self.depth - 1, 0)) if self.depth else None


def parse_type(text, dims=""):
    """The Type of a declaration's type text and its array dimensions; None
    for auto or nothing."""
    text = re.sub(r"\b(?:" + "|".join(DECL_SPECIFIERS) + r")\b", " ", text or "").strip()
    depth = dims.count("[") + text.count("*")
    text = text.replace("*", " ").replace("&", " ").strip()
    std_array = False
    while True:
        m = re.match(r"^(?:::)?(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)\s*<(.*)>$", text, re.S)
        if not m:
            break
        if m.group(1) in CONTAINERS:
            depth += 1
            std_array = std_array or m.group(1) == "array"
            text = split_top(m.group(2), ",")[0][0].strip()
            text = re.sub(r"\bconst\b", " ", text).replace("*", " ").strip()
        else:
            text = m.group(1)
            break
    m = re.search(r"([A-Za-z_]\w*)\s*$", text)
    if not m or m.group(1) == "auto":
        return None
    return Type(m.group(1), depth, std_array)


class Scope:
    """A function or lambda: its head (parameters, initialiser list) and body."""
    __slots__ = ("sid", "name", "qual", "params", "ptypes", "min_arity", "max_arity", "ret", "begin", "body",
                 "end", "parent", "locals", "lambda_name", "cls", "inits", "ns")

    def __init__(self, name, qual, begin, body, end):
        self.sid, self.name, self.qual = body, name, qual
        self.begin, self.body, self.end = begin, body, end
        self.params, self.ptypes = [], {}
        self.min_arity = self.max_arity = 0
        self.ret = None
        self.parent = None
        self.locals = {}          # name -> Decl
        self.lambda_name = None
        self.cls = None           # the Struct whose method this is
        self.ns = ()
        self.inits = []           # (member name, offset, text, text offset) of the initialiser list


class Decl:
    """A declaration of a name with what initialises it."""
    __slots__ = ("name", "type", "type_text", "offset", "kind", "init", "init_offset", "scope", "extern", "ns",
                 "enum_ns")

    def __init__(self, name, type_text, dims, offset, kind, init, init_offset, scope):
        self.name, self.type_text, self.offset, self.kind = name, type_text, offset, kind
        self.type = parse_type(type_text, dims)
        self.init, self.init_offset, self.scope = init, init_offset, scope
        self.ns = self.enum_ns = ()
        self.extern = re.search(r"\bextern\b", type_text or "") is not None


class Struct:
    """A struct, class or union: its fields in order and its static members."""
    __slots__ = ("name", "path", "begin", "end", "fields", "types", "defaults", "statics", "bases")

    def __init__(self, name, path, begin, end, bases):
        self.name, self.path, self.begin, self.end = name, path, begin, end
        self.fields, self.types, self.defaults, self.statics = [], {}, {}, {}
        self.bases = bases

    @property
    def key(self):
        return (self.path, self.name)


class Source:
    """One file of the program, parsed."""

    def __init__(self, path, text):
        self.path = path
        self.code = code_only(text)
        self.words = set(WORD.findall(self.code))
        self.line_starts = [0] + [m.end() for m in re.finditer(r"\n", text)]
        self.includes = INCLUDE.findall(text)
        self.scopes = []
        self.structs = []
        self.globals = defaultdict(list)   # name -> [Decl] at namespace scope, static members, enumerators, macros
        self.aliases = {}
        self._anonymous_decls = []
        self.namespaces = []                # (begin, end, names)
        self.using_namespaces = []          # names
        self.using_names = {}               # name -> names of its namespace
        self._parse(text)

    def line(self, offset):
        return bisect.bisect_right(self.line_starts, offset)

    # ------------------------------------------------------------ parsing

    def _parse(self, text):
        code = self.code
        for m in DEFINE.finditer(text):
            value = code_only(m.group(2)).strip()
            if value and not m.group(2).lstrip().startswith("("):
                self.globals[m.group(1)].append(Decl(m.group(1), "", "", m.start(1), "=", value,
                                                     m.start(2), None))
        for m in ALIAS.finditer(code):
            t = parse_type(m.group(2))
            if t is not None and t.base != m.group(1):
                self.aliases[m.group(1)] = t
        for m in TYPEDEF.finditer(code):
            t = parse_type(m.group(1))
            if t is not None and t.base != m.group(2):
                self.aliases[m.group(2)] = t
        for m in re.finditer(r"\bnamespace\s+([A-Za-z_][\w:]*)?\s*\{", code):
            end = closing(code, m.end())
            names = tuple(n for n in (m.group(1) or "").split("::") if n)
            self.namespaces.append((m.end(), end, names))
        for m in re.finditer(r"\busing\s+namespace\s+([\w:]+)\s*;", code):
            self.using_namespaces.append(tuple(n for n in m.group(1).split("::") if n))
        for m in re.finditer(r"\busing\s+((?:[A-Za-z_]\w*\s*::\s*)+)([A-Za-z_]\w*)\s*;", code):
            self.using_names[m.group(2)] = tuple(n for n in re.sub(r"\s+", "", m.group(1)).split("::") if n)
        self._parse_scopes()
        self._parse_structs()
        self._parse_enums()
        self._parse_decls()
        for name, decls in self.globals.items():
            for decl in decls:
                if not decl.ns:
                    decl.ns = self.ns_at(decl.offset)
        for scope in self.scopes:
            scope.ns = self.ns_at(scope.begin)

    def ns_at(self, offset):
        """The namespaces around offset, outermost first (an unnamed one adds none)."""
        names = ()
        for begin, end, inner in self.namespaces:
            if begin <= offset < end:
                names += inner
        return names

    def classes_at(self, offset):
        """The names of the structs around offset, outermost first."""
        return tuple(s.name for b, e, s in self._struct_ranges if b <= offset < e)

    def _parse_scopes(self):
        code = self.code
        for m in CALL_HEAD.finditer(code):
            full = re.sub(r"\s+", "", m.group(1))
            parts = full.split("::")
            name = parts[-1]
            if name in CONTROL or name in KEYWORDS:
                continue
            before, _ = _left(code, m.start())
            label = re.search(r"\b(?:public|private|protected)\s*:$", before)
            if before.endswith((".", "->", ",")) or (before.endswith(":") and not before.endswith("::")
                                                      and not label) \
                    or before.endswith(("=", "(", "[", "!", "&&", "||", "?", "+", "-", "<<")) \
                    or re.search(r"\b(?:return|case|else|new|throw|goto|delete|co_return|co_yield|do)$", before):
                continue
            close = closing(code, m.end())
            after = SPECIFIERS_AFTER.match(code, close)
            at = after.end()
            ret_arrow = re.search(r"->\s*([\w:<>,\s*&]+?)\s*$", code[close:at])
            inits = []
            if at < len(code) and code[at] == ":" and not code.startswith("::", at):
                at, inits = self._initialiser_list(at + 1)
                if at is None:
                    continue
            if at >= len(code) or code[at] != "{":
                continue
            end = closing(code, at + 1)
            scope = Scope(name, parts[-2] if len(parts) > 1 else None, m.end() - 1, at, end)
            self._parameters(scope, code[m.end():close - 1], m.end())
            scope.inits = inits
            ret = ret_arrow.group(1) if ret_arrow else self._return_text(m.start())
            scope.ret = parse_type(ret) if ret else None
            self.scopes.append(scope)
        for m in LAMBDA.finditer(code):
            if code.startswith("[[", m.start()) or code[m.start() - 1:m.start()] == "[":
                continue
            before, _ = _left(code, m.start())
            if before and (before[-1].isalnum() or before[-1] in "_)]"):
                continue
            params, at = "", m.end()
            if m.group(2):
                close = closing(code, m.end())
                params, at = code[m.end():close - 1], close
            after = SPECIFIERS_AFTER.match(code, at)
            at = after.end()
            if at >= len(code) or code[at] != "{":
                continue
            end = closing(code, at + 1)
            scope = Scope("", None, m.start(), at, end)
            self._parameters(scope, params, m.end())
            named = re.search(r"\b(?:auto|const\s+auto)\s*&{0,2}\s*([A-Za-z_]\w*)\s*=\s*$", before)
            if named:
                scope.lambda_name = named.group(1)
                scope.name = named.group(1)
            self.scopes.append(scope)
        self.scopes.sort(key=lambda s: (s.begin, -s.end))
        self._starts = [s.begin for s in self.scopes]
        self.scope_by_sid = {s.sid: s for s in self.scopes}
        stack = []
        for scope in self.scopes:
            while stack and stack[-1].end <= scope.begin:
                stack.pop()
            scope.parent = stack[-1] if stack else None
            stack.append(scope)

    def _initialiser_list(self, at):
        """(offset of the body's brace, [(name, offset, text, text offset)]) of
        a constructor's initialiser list starting at at; (None, []) if it is
        none."""
        code, items = self.code, []
        while True:
            m = re.compile(r"\s*([A-Za-z_][\w:]*(?:<[^<>;{}]*>)?)\s*([({])").match(code, at)
            if not m:
                return None, []
            close = closing(code, m.end())
            items.append((m.group(1).split("::")[-1].split("<")[0], m.start(1), code[m.end():close - 1], m.end()))
            nxt = re.compile(r"\s*(\.\.\.)?\s*([,{])").match(code, close)
            if not nxt:
                return None, []
            if nxt.group(2) == "{":
                return nxt.end() - 1, items
            at = nxt.end()

    def _return_text(self, name_start):
        code = self.code
        start = max(code.rfind(c, 0, name_start) for c in ";{}")
        head = code[start + 1:name_start]
        head = ACCESS.sub(" ", head)
        head = re.sub(r"template\s*<[^;{}]*>", " ", head)
        head = re.sub(r"\b(?:virtual|explicit|friend|static|inline|constexpr|consteval|extern|"
                      r"\[\[[^\]]*\]\])\b", " ", head)
        head = re.sub(r"(?:[A-Za-z_]\w*\s*::\s*)+$", "", head.strip()).strip()
        return head or None

    def _parameters(self, scope, text, offset):
        if not text.strip() or text.strip() == "void":
            return
        required = 0
        for part, at in split_top(text, ",", offset):
            part, at = stripped(part, at)
            if part == "...":
                scope.max_arity = 99
                continue
            default = split_top(part, "=")
            has_default = len(default) > 1
            decl = re.sub(r"\[[^\]]*\]\s*$", "", default[0][0].rstrip())
            m = re.search(r"([A-Za-z_]\w*)\s*$", decl)
            type_text = decl[:m.start()] if m else decl
            name = m.group(1) if m and type_text.strip() and m.group(1) not in KEYWORDS else ""
            if not name:
                type_text = decl
            scope.params.append(name)
            if name:
                scope.ptypes[name] = parse_type(type_text, "[]" if "[" in default[0][0] else "")
            if not has_default:
                required = len(scope.params)
        scope.min_arity = required
        scope.max_arity = max(scope.max_arity, len(scope.params))

    def _parse_structs(self):
        code = self.code
        for m in STRUCT_HEAD.finditer(code):
            if re.search(r"\benum\s*$", _left(code, m.start())[0]):
                continue
            begin = m.end()
            end = closing(code, begin)
            name = m.group(2) or f"<anonymous {self.line(m.start())}>"
            bases = [parse_type(b.strip()) for b, _ in split_top(m.group(3) or "", ",")]
            bases = [b.base for b in bases if b is not None]
            struct = Struct(name, self.path, begin, end - 1, bases)
            self._members(struct, code[begin:end - 1], begin)
            self.structs.append(struct)
            if m.group(2) is None:
                # An unnamed struct is known only by what it declares.
                m2 = re.compile(r"\s*([A-Za-z_]\w*)\s*((?:\[[^\]]*\]\s*)*)(=(?!=)|\{|;)").match(code, end)
                if m2:
                    self._anonymous_decls.append((m2, struct))
        self._struct_ranges = sorted((s.begin, s.end, s) for s in self.structs)
        for struct in self.structs:
            for decl in struct.statics.values():
                decl.ns = self.ns_at(struct.begin) + self.classes_at(struct.begin)

    def _members(self, struct, body, offset):
        """The fields of a struct's body, its static members and what they are set to."""
        depth, start, i = 0, 0, 0
        statements = []
        while i < len(body):
            c = body[i]
            if c in "([{":
                if c == "{" and depth == 0:
                    end = closing(body, i + 1)
                    tail = body[end:].lstrip()
                    head = body[start:i]
                    # A body (of a method or a nested type), not a field's braces.
                    if not tail.startswith((";", ",")) \
                            or re.search(r"\)\s*(?:const|override|final|noexcept|mutable|\s)*$", head) \
                            or re.match(r"\s*(?:struct|class|union|enum)\b", head):
                        statements.append((start, end, True))
                        start = i = end
                        continue
                depth += 1
            elif c in ")]}":
                depth -= 1
            elif c == ";" and depth == 0:
                statements.append((start, i, False))
                start = i + 1
            i += 1
        for s, e, block in statements:
            text = body[s:e]
            label = ACCESS.match(text.lstrip())
            lead = len(text) - len(text.lstrip())
            if label:
                lead += label.end()
            text = text[lead:]
            at = offset + s + lead
            head = text.strip()
            if block or not head or re.match(r"(?:using|typedef|friend|template|enum|struct|class|union|"
                                             r"static_assert|namespace)\b", head):
                continue
            first_paren = _top_index(text, "(")
            first_init = min(i for i in (_top_index(text, "="), _top_index(text, "{"), len(text)) if i >= 0)
            if 0 <= first_paren < first_init:
                continue                      # a method or a constructor
            is_static = re.match(r"(?:inline\s+)?static\b", head) is not None
            parts = split_top(text, ",", at)
            type_text = None
            for n, (part, part_at) in enumerate(parts):
                m = MEMBER_FIRST.match(part) if n == 0 else MEMBER_NEXT.match(part)
                if not m:
                    break
                if n == 0:
                    type_text = m.group("type")
                    if not type_text.strip():
                        break
                name = m.group("name")
                init, init_at = None, None
                if m.group("init") == "=":
                    init, init_at = stripped(part[m.end():], part_at + m.end())
                elif m.group("init") == "{":
                    close = closing(part, m.end())
                    init, init_at = part[m.end() - 1:close], part_at + m.end() - 1
                decl = Decl(name, type_text + (m.group("ptr") or ""), m.group("dims"), part_at + m.start("name"),
                            "=" if init is not None else ";", init, init_at, None)
                if is_static:
                    struct.statics[name] = decl
                    decl.ns = ("<class>",)        # set once the structs are known
                    self.globals[name].append(decl)
                else:
                    struct.fields.append(name)
                    struct.types[name] = decl.type
                    if init is not None:
                        struct.defaults[name] = decl

    def _parse_enums(self):
        code = self.code
        for m in ENUM_HEAD.finditer(code):
            end = closing(code, m.end())
            scoped = re.match(r"enum\s+(?:class|struct)\b", m.group(0)) is not None
            outer = self.ns_at(m.start()) + self.classes_at(m.start())
            for part, at in split_top(code[m.end():end - 1], ",", m.end()):
                item = re.match(r"\s*([A-Za-z_]\w*)\s*(?:=\s*)?", part)
                if not item:
                    continue
                value = part[item.end():].strip() if "=" in part[:item.end()] else None
                decl = Decl(item.group(1), "int", "", at + item.start(1), "=", value, at + item.end(), None)
                named = outer + ((m.group(1),) if m.group(1) else ())
                decl.ns = named if scoped else outer
                decl.enum_ns = named
                self.globals[item.group(1)].append(decl)

    def struct_at_body(self, offset):
        """The struct whose body starts at offset, or None."""
        for begin, _, s in self._struct_ranges:
            if begin == offset:
                return s
        return None

    def container_at(self, offset):
        """The innermost scope or struct body around offset: (scope, struct)."""
        scope = self.scope_at(offset)
        struct = None
        for begin, end, s in self._struct_ranges:
            if begin > offset:
                break
            if begin <= offset < end and (struct is None or s.begin >= struct.begin):
                struct = s
        if scope is not None and struct is not None and struct.begin < scope.begin:
            struct = None                 # the scope is inside the struct (a method)
        if scope is not None and struct is not None and struct.begin >= scope.body:
            scope = None                  # a struct inside a function
        return scope, struct

    def scope_at(self, offset):
        i = bisect.bisect_right(self._starts, offset) - 1
        while i >= 0:
            s = self.scopes[i]
            if s.begin <= offset < s.end:
                return s
            i -= 1
        return None

    def _parse_decls(self):
        code = self.code
        heads = {s.begin for s in self.scopes}
        for m in DECL.finditer(code):
            type_text, name, after = m.group("type"), m.group("name"), m.group("after")
            last = re.findall(r"[A-Za-z_]\w*", type_text)
            if not last or last[-1] in KEYWORDS and last[-1] not in ("const",) or name in KEYWORDS \
                    or last[0] in ("return", "case", "goto", "delete", "new", "throw", "else", "using", "typedef",
                                   "namespace", "co_return", "struct", "class", "enum", "union", "friend",
                                   "template", "operator", "sizeof", "do"):
                continue
            if after in (")", ","):
                continue
            offset = m.start("name")
            if after == "(" and m.end() - 1 in heads:
                continue
            scope, struct = self.container_at(offset)
            if struct is not None:
                continue
            if scope is not None and scope.begin <= offset < scope.body:
                continue                  # a parameter
            self._add_decl(m, scope, type_text + m.group("ptr").replace(" ", ""), m.group("dims"), after)
        for m2, struct in self._anonymous_decls:
            scope, _ = self.container_at(m2.start())
            decl = self._make_decl(m2.group(1), "", m2.group(2), m2.start(1), m2.group(3), m2.end(), scope)
            decl.type = Type(struct.name, m2.group(2).count("["))
            self._store(decl, scope)

    def _add_decl(self, m, scope, type_text, dims, after):
        code = self.code
        if after == "(":
            close = closing(code, m.end())
            args = code[m.end():close - 1]
            if scope is None and _looks_like_parameters(args):
                return                    # a function's declaration
        decl = self._make_decl(m.group("name"), type_text, dims, m.start("name"), after, m.end(), scope)
        self._store(decl, scope)

    def _make_decl(self, name, type_text, dims, offset, after, at, scope):
        code = self.code
        init, init_at = None, None
        if after == "=":
            end = _expression_end(code, at)
            init, init_at = stripped(code[at:end], at)
        elif after in "{(":
            close = closing(code, at)
            init, init_at = code[at - 1:close], at - 1
        elif after == ":":
            close = _expression_end(code, at, stops="")
            init, init_at = stripped(code[at:close], at)
        return Decl(name, type_text, dims, offset, after, init, init_at, scope)

    def _store(self, decl, scope):
        if scope is None:
            self.globals[decl.name].append(decl)
        else:
            scope.locals.setdefault(decl.name, decl)


def _skip_space(text, at):
    """The offset of the first character at or after at that is no white space."""
    while at < len(text) and text[at] in " \t\r\n":
        at += 1
    return at


def _left(code, at, span=240):
    """What stands before at, white space left out: (the last span characters
    of it, the offset where it ends)."""
    end = at
    while end > 0 and code[end - 1] in " \t\r\n":
        end -= 1
    return code[max(0, end - span):end], end


def _top_index(text, char):
    depth = 0
    for i, c in enumerate(text):
        if c == char and depth == 0:
            return i
        if c in "([{<":
            depth += c != "<"
        elif c in ")]}":
            depth -= 1
    return -1


def _looks_like_parameters(args):
    """Whether a parenthesised list declares parameters (a prototype) rather
    than passing values (an object constructed with them)."""
    text = args.strip()
    if not text or text == "void":
        return True
    for part, _ in split_top(text, ","):
        part = split_top(part, "=")[0][0].strip()
        if not re.match(r"^(?:const\s+)?[A-Za-z_][\w:]*(?:<[^<>]*>)?(?:\s*[*&]+\s*|\s+)(?:const\s+)?"
                        r"(?:[A-Za-z_]\w*)?(?:\[[^\]]*\])?$", part) and part not in SCALARS:
            return False
    return True


def _expression_end(code, at, stops=";,"):
    """The end of the expression starting at at: a separator outside
    brackets (a scope's "::" is none), or a bracket closing one it is in."""
    depth, i = 0, at
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif depth == 0:
            if code.startswith("::", i):
                i += 2
                continue
            if c in stops or c == ";":
                return i
        i += 1
    return len(code)


# The separators that end an operand of a comparison.
OPERAND_STOPS = ";,?:|&<>=!"


# ---------------------------------------------------------------- expressions

class Term:
    """What an expression's value starts from."""
    __slots__ = ("kind", "name", "offset", "prefix", "prefix_offset", "value", "args", "text")

    def __init__(self, kind, offset, name=None, prefix=None, prefix_offset=None, value=None, args=None, text=None):
        self.kind, self.offset, self.name, self.prefix = kind, offset, name, prefix
        self.prefix_offset, self.value, self.args, self.text = prefix_offset, value, args, text


BINARY = re.compile(r"\|\||&&|==|!=|<=|>=|<<|>>|[-+*/%|&^<>]")


# A template's arguments: after a name and before a call, braces or "::".
TEMPLATE_ARGUMENTS = re.compile(r"\b([A-Za-z_]\w*)<([\w:\s,*&<>]*)>(?=\s*(?:\(|\{|::))")


def _mask(text):
    """text with what a binary operator cannot be read from blanked: the
    arrows of member access and the arguments of templates (casts among
    them), each character kept in its place."""
    text = text.replace("->", "\x01\x01")
    return TEMPLATE_ARGUMENTS.sub(lambda m: m.group(1) + "\x02" * (len(m.group(2)) + 2), text)


def _first_operand(text):
    """(first operand, operator) of a binary expression at the top level, or
    (text, None)."""
    masked = _mask(text)
    depth = 0
    i = 0
    while i < len(masked):
        c = masked[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
        elif depth == 0 and i > 0:
            m = BINARY.match(masked, i)
            if m and masked[:i].strip() and not (c in "+-" and re.search(r"\d[eE]$", masked[:i])):
                return text[:i], m.group(0), text[m.end():]
        i += 1
    return text, None, ""


def terms(text, offset, base=None):
    """The Terms an expression's value starts from. Both branches of a
    choice; only the first operand of a binary operation; casts and
    parentheses looked through; every element of a brace list. base, a
    (name, value) pair, reads "name + N" as the literal value + N."""
    e, offset = stripped(text, offset)
    if not e:
        return []
    if e[0] == "{":
        close = closing(e, 1)
        if close == len(e):
            return [Term("brace", offset, text=e)]
    branches = split_top(e, "?", offset)
    if len(branches) > 1:
        found = []
        rest = "?".join(p for p, _ in branches[1:])
        for part, at in split_top(rest, ":", branches[1][1]):
            if part.strip().startswith(":"):
                continue
            found += terms(part, at, base)
        return found
    if base is not None:
        sum_ = re.match(r"^(?:::)?(?:\w+::)*" + base[0] + r"\s*\+\s*(0[xX][0-9a-fA-F]+|\d+)[uU]?\s*$", e)
        if sum_:
            return [Term("literal", offset, value=base[1] + int(sum_.group(1), 0))]
    first, operator, second = _first_operand(e)
    if operator is not None:
        # A number moved by an offset is still that number; a product, a
        # quotient, a mask or a comparison is another quantity.
        if operator == "+" or operator == "-" and INTEGER.fullmatch(_first_operand(second.strip())[0].strip()):
            return terms(first, offset, base)
        return []
    if e[0] in "*&" and not e.startswith("&&"):
        return terms(e[1:], offset + 1, base)
    if e[0] == "(":
        close = closing(e, 1)
        if close == len(e):
            return terms(e[1:-1], offset + 1, base)
        inside = e[1:close - 1].strip()
        if parse_type(inside) is not None and re.match(r"^[\w:\s*&<>]+$", inside):
            return terms(e[close:], offset + close, base)        # a C-style cast
        return []
    cast = re.match(r"^(?:std::)?(\w+)\s*(?:<[^<>]*(?:<[^<>]*>)?[^<>]*>)?\s*[({]", e)
    if cast and cast.group(1) in CASTS:
        opened = cast.end()
        close = closing(e, opened)
        if close == len(e):
            return terms(e[opened:close - 1], offset + opened, base)
    literal = INTEGER.fullmatch(e)
    if literal:
        value = int(literal.group(1), 0)
        return [Term("literal", offset, value=value)] if value else []
    if re.match(r"^\d|^\.\d", e):
        return []                                                   # a floating point number
    return _chain(e, offset)


def _chain(e, offset):
    """The Term of a postfix expression: a name, a member read, a call."""
    m = re.match(r"^(?:::)?([A-Za-z_]\w*(?:\s*::\s*~?[A-Za-z_]\w*)*)", e)
    if not m or m.group(1) in ("new", "sizeof", "nullptr", "true", "false", "alignof", "decltype", "typeid"):
        return []
    root = re.sub(r"\s+", "", m.group(1))
    i = m.end()
    ops = []                           # (kind, name, start of op, end of op)
    while i < len(e):
        j = _skip_space(e, i)
        if j >= len(e):
            break
        c = e[j]
        if c == "<" and not ops:
            t = re.match(r"<(?:[^<>;()]|<[^<>;()]*>)*>", e[j:])
            if t and re.match(r"\s*[({]", e[j + t.end():]):
                i = j + t.end()
                continue
            break
        if c in "([{":
            close = closing(e, j + 1)
            ops.append(({"(": "call", "[": "index", "{": "brace"}[c], None, j, close))
            i = close
            continue
        mm = re.match(r"(\.|->)\s*(~?[A-Za-z_]\w*)", e[j:])
        if mm:
            ops.append(("member", mm.group(2), j, j + mm.end()))
            i = j + mm.end()
            continue
        if e[j:j + 2] in ("++", "--"):
            i = j + 2
            continue
        break
    if i < len(e) and e[i:].strip():
        return []
    # The value is the last member read or call, looked through indexing.
    k = len(ops)
    while k > 0 and ops[k - 1][0] == "index":
        k -= 1
    if k == 0:
        if root == "this":
            return []
        return [Term("name", offset, name=root)]
    kind, name, start, end = ops[k - 1]
    if kind == "member":
        return [Term("member", offset + start, name=name, prefix=e[:start], prefix_offset=offset)]
    if kind in ("call", "brace"):
        args = e[start + 1:end - 1]
        if k >= 2 and ops[k - 2][0] == "member":
            _, callee, cstart, _ = ops[k - 2]
            return [Term("call", offset + cstart, name=callee, prefix=e[:cstart], prefix_offset=offset,
                         args=(args, offset + start + 1), text=kind)]
        if k == 1:
            return [Term("call", offset, name=root.split("::")[-1], args=(args, offset + start + 1), text=kind,
                         prefix=root if "::" in root else None)]
    return []


# ---------------------------------------------------------------- the tree

class Tree:
    """Every parsed file, and what can be found by name across them."""

    def __init__(self, sources, closures=None):
        self.sources = sources               # path -> Source
        self.closures = closures or {}
        self.structs = defaultdict(list)     # name -> [Struct]
        self.functions = defaultdict(list)   # name -> [(Source, Scope)]
        self.globals = defaultdict(list)     # name -> [(Source, Decl)]
        self.field_owners = defaultdict(list)  # field name -> [Struct]
        self.aliases = {}
        for source in sources.values():
            for struct in source.structs:
                self.structs[struct.name].append(struct)
                for field in struct.fields:
                    self.field_owners[field].append(struct)
            for scope in source.scopes:
                if scope.name and scope.lambda_name is None:
                    self.functions[scope.name].append((source, scope))
            for name, decls in source.globals.items():
                for decl in decls:
                    self.globals[name].append((source, decl))
            self.aliases.update(source.aliases)
        self._visible = {}
        self._by_word = defaultdict(list)
        for source in sources.values():
            for word in source.words:
                self._by_word[word].append(source)
        for source in sources.values():
            for scope in source.scopes:
                if scope.lambda_name is None:
                    scope.cls = self._class_of(source, scope)

    def with_word(self, word):
        return self._by_word.get(word, [])

    def visible(self, path):
        """The files a file sees: itself and what it includes, directly or not."""
        if path in self._visible:
            return self._visible[path]
        seen = {path}
        reached = self.closures.get(path)
        if reached is not None:
            seen |= set(reached)
        else:
            todo = [path]
            while todo:
                source = self.sources.get(todo.pop())
                if source is None:
                    continue
                for name in source.includes:
                    if name in self.sources and name not in seen:
                        seen.add(name)
                        todo.append(name)
        self._visible[path] = seen
        return seen

    def _class_of(self, source, scope):
        if scope.qual:
            for struct in self.structs.get(scope.qual, ()):
                if struct.path in self.visible(source.path):
                    return struct
            return None
        struct = None
        for begin, end, s in source._struct_ranges:
            if begin <= scope.begin < end and (struct is None or s.begin > struct.begin):
                struct = s
        return struct

    def struct_named(self, name, path):
        """The structs of that name a file sees (an alias followed)."""
        seen = set()
        while name in self.aliases and name not in seen:
            seen.add(name)
            name = self.aliases[name].base
        found = [s for s in self.structs.get(name, ()) if s.path in self.visible(path)]
        return found or [s for s in self.structs.get(name, ()) if s.path == path]

    def fields_named(self, field, path):
        return [s for s in self.field_owners.get(field, ()) if s.path in self.visible(path)]


def _element_count(text):
    return len([p for p, _ in split_top(text, ",") if p.strip()])


# ---------------------------------------------------------------- the flows

class Flow:
    """Follows values back from seeds over the whole tree."""

    def __init__(self, tree, report_literal, base=None):
        self.tree = tree
        self.report = report_literal         # (value) -> bool: is a literal of this value a finding
        self.base = base                     # (name, value): "name + N" is read as value + N
        self.demanded = set()
        self.todo = []
        self.found = []                      # (Source, offset, value, key)
        self._brace_index = None
        self._pending = defaultdict(list)
        self._seen_exprs = set()
        self.refused = set()

    # ------------------------------------------------------------ keys
    # ("local", path, scope sid, name), ("global", path, decl offset, name),
    # ("field", path of struct, struct name, field), ("return", function name)

    def demand(self, key):
        if key not in self.demanded and key not in self.refused:
            if not self.carries_number(key):
                self.refused.add(key)
                return
            self.demanded.add(key)
            self.todo.append(key)

    def from_calls(self, function):
        """Follows the argument of every call of a function of one argument;
        returns the key the findings name for them."""
        key = ("call", function)
        for source in self.tree.with_word(function):
            for args, at, _, _, _ in self.calls(source, function, 0, len(source.code)):
                parts = split_top(args, ",", at)
                if len(parts) == 1:
                    self.value(source, parts[0][0], parts[0][1], key)
        return key

    def run(self):
        while self.todo:
            key = self.todo.pop()
            for source, text, offset in self._pending.pop(key, ()):
                self.value(source, text, offset, key)
            getattr(self, "_into_" + key[0])(key)
        return self.found

    def describe(self, key):
        """A key in words, for a finding."""
        kind = key[0]
        if kind == "field":
            return f"{key[2]}::{key[3]}"
        if kind == "return":
            scope = self._scope(self.tree.sources[key[1]], key[2])
            return f"what {scope.name or 'a lambda'}() returns"
        if kind == "local":
            scope = self._scope(self.tree.sources[key[1]], key[2])
            if scope is not None and key[3] in scope.params:
                return f"{scope.name or 'a lambda'}()'s parameter {key[3]}"
            return key[3]
        if kind == "call":
            return f"the {key[1]}() call"
        return key[-1]

    # ------------------------------------------------------------ values

    def value(self, source, text, offset, key, typed=None):
        """An expression whose value flows into key: its literals are
        findings, the names it is made from are demanded in turn."""
        marker = (source.path, offset, len(text))
        if marker in self._seen_exprs:
            return
        self._seen_exprs.add(marker)
        for term in terms(text, offset, self.base):
            self.term(source, term, key, typed)

    def term(self, source, term, key, typed=None):
        if term.kind == "literal":
            if self.report(term.value):
                self.found.append((source, term.offset, term.value, key))
        elif term.kind == "name":
            for k in self.resolve(source, term.offset, term.name):
                self.demand(k)
        elif term.kind == "member":
            for struct in self.member_structs(source, term.prefix, term.prefix_offset, term.name):
                self.demand(("field", struct.path, struct.name, term.name))
        elif term.kind == "call":
            if term.text == "brace" or (term.prefix is None and self.tree.struct_named(term.name, source.path)):
                # T{...} or T(...): a value built from its own list.
                for struct in self.tree.struct_named(term.name, source.path):
                    self.decompose(source, "{" + term.args[0] + "}", term.args[1] - 1, Type(struct.name), key)
            for callee_source, scope in self.callees(source, term):
                self.demand(("return", callee_source.path, scope.sid))
        elif term.kind == "brace":
            t = typed
            if t is not None:
                self.decompose(source, term.text, term.offset, t, key)
            else:
                inner = term.text[1:-1]
                for part, at in split_top(inner, ",", term.offset + 1):
                    self.value(source, part, at, key)

    # ------------------------------------------------------------ names

    def resolve(self, source, offset, name):
        """The keys a name written at offset stands for."""
        if "::" in name:
            qual, name = name.rsplit("::", 1)
            return self._globals(source, name, offset, tuple(n for n in qual.split("::") if n))
        scope = source.scope_at(offset)
        while scope is not None:
            if name in scope.params and scope.begin <= offset < scope.end:
                return [("local", source.path, scope.sid, name)]
            if name in scope.locals:
                return [("local", source.path, scope.sid, name)]
            if scope.cls is not None:
                owner = self._field_owner(scope.cls, name, source.path)
                if owner is not None:
                    if name in owner.statics:
                        return [("global", owner.path, owner.statics[name].offset, name)]
                    return [("field", owner.path, owner.name, name)]
            scope = scope.parent
        return self._globals(source, name, offset)

    def _field_owner(self, struct, name, path, depth=0):
        if name in struct.fields or name in struct.statics:
            return struct
        if depth > 5:
            return None
        for base in struct.bases:
            for s in self.tree.struct_named(base, struct.path):
                owner = self._field_owner(s, name, path, depth + 1)
                if owner is not None:
                    return owner
        return None

    def _globals(self, source, name, offset=0, qualifier=None):
        """The namespace-scope names (constants, variables, enumerators,
        static members, macros) a name written at offset stands for."""
        visible = self.tree.visible(source.path)
        candidates = self.tree.globals.get(name, ())
        if qualifier is not None:
            def fits(d):
                if not qualifier:
                    return not d.ns
                return d.ns[-len(qualifier):] == qualifier or d.enum_ns[-len(qualifier):] == qualifier
        else:
            here = source.ns_at(offset)
            spaces = {here[:i] for i in range(len(here) + 1)}
            for used in source.using_namespaces:
                spaces |= {here[:i] + used for i in range(len(here) + 1)}
            if name in source.using_names:
                used = source.using_names[name]
                spaces |= {here[:i] + used for i in range(len(here) + 1)}

            def fits(d):
                return d.ns in spaces or d.kind == "=" and d.type_text == "" and d.scope is None and not d.ns
        found = [(s, d) for s, d in candidates if s.path in visible and fits(d)]
        if any(d.extern or d.init is None for _, d in found):
            # Declared here, defined in a file the declaration's reader does not include.
            found += [(s, d) for s, d in candidates
                      if s.path not in visible and d.init is not None and not d.extern and fits(d)]
        return [("global", s.path, d.offset, name) for s, d in found]

    # ------------------------------------------------------------ types

    def type_of(self, source, text, offset, depth=0):
        """The Type of an expression, or None when it is not known."""
        if depth > 6:
            return None
        e, offset = stripped(text, offset)
        if not e:
            return None
        m = re.match(r"^(?:\*\s*)?(?:::)?([A-Za-z_]\w*(?:\s*::\s*[A-Za-z_]\w*)*)", e)
        if not m:
            if e.startswith("(") and closing(e, 1) == len(e):
                return self.type_of(source, e[1:-1], offset + 1, depth + 1)
            return None
        deref = e.startswith("*")
        root = re.sub(r"\s+", "", m.group(1))
        i = m.end()
        t = None
        rest = e[i:].lstrip()
        if rest.startswith("("):
            name = root.split("::")[-1]
            t = self._return_type(source, name)
            close = closing(e, e.index("(", i) + 1)
            i = close
        elif root == "this":
            scope = source.scope_at(offset)
            while scope is not None and scope.cls is None:
                scope = scope.parent
            t = Type(scope.cls.name, 1) if scope is not None else None
        else:
            t = self._name_type(source, offset, root, depth)
        while t is not None and i < len(e):
            j = _skip_space(e, i)
            if j >= len(e):
                break
            c = e[j]
            if c == "[":
                t = t.element() or Type(t.base, 0)
                i = closing(e, j + 1)
                continue
            mm = re.match(r"(\.|->)\s*([A-Za-z_]\w*)\s*(\()?", e[j:])
            if not mm:
                return None
            member = mm.group(2)
            if mm.group(3):
                close = closing(e, j + mm.end())
                if member in ELEMENT_CALLS:
                    t = t.element() or t
                else:
                    t = self._member_call_type(source, t, member)
                i = close
                continue
            owner = None
            for struct in self.tree.struct_named(t.base, source.path):
                owner = self._field_owner(struct, member, source.path)
                if owner is not None:
                    break
            if owner is None or member not in owner.types:
                return None
            t = owner.types[member]
            i = j + mm.end()
        if t is not None and deref:
            t = t.element() or t
        return t

    def _name_type(self, source, offset, name, depth):
        if "::" in name:
            name = name.split("::")[-1]
            for s, d in self.tree.globals.get(name, ()):
                if s.path in self.tree.visible(source.path):
                    return d.type
            return None
        scope = source.scope_at(offset)
        while scope is not None:
            if name in scope.params and scope.begin <= offset < scope.end:
                return scope.ptypes.get(name)
            if name in scope.locals:
                decl = scope.locals[name]
                return self._decl_type(source, decl, depth)
            if scope.cls is not None:
                owner = self._field_owner(scope.cls, name, source.path)
                if owner is not None:
                    return owner.types.get(name)
            scope = scope.parent
        for s, d in self.tree.globals.get(name, ()):
            if s.path in self.tree.visible(source.path):
                return self._decl_type(s, d, depth)
        return None

    def _decl_type(self, source, decl, depth):
        if decl.type is not None:
            return decl.type
        if decl.init is None or depth > 5:
            return None
        t = self.type_of(source, decl.init, decl.init_offset, depth + 1)
        if decl.kind == ":" and t is not None:                    # for (auto x : range)
            return t.element() or t
        return t

    def _return_type(self, source, name):
        for s, scope in self.tree.functions.get(name, ()):
            if scope.ret is not None:
                return scope.ret
        if self.tree.struct_named(name, source.path):
            return Type(name)
        return None

    def _member_call_type(self, source, t, member):
        """The return type of a method called on an object of type t."""
        classes = self._hierarchy(t.base, source.path)
        defs = [d for _, d in self.tree.functions.get(member, ()) if d.ret is not None]
        for d in defs:
            if d.cls is not None and d.cls.key in classes:
                return d.ret
        return defs[0].ret if defs else None

    def member_structs(self, source, prefix, prefix_offset, field):
        """The structs whose field a member read of prefix reads."""
        t = self.type_of(source, prefix, prefix_offset)
        if t is not None:
            found = []
            for struct in self.tree.struct_named(t.base, source.path):
                owner = self._field_owner(struct, field, source.path)
                if owner is not None and field in owner.fields:
                    found.append(owner)
            if found:
                return found
        return self.tree.fields_named(field, source.path)

    # ------------------------------------------------------------ brace lists

    def decompose(self, source, text, offset, t, key=None):
        """A brace list of type t: each element into its field, or into key
        where the elements are plain values."""
        if t is None:
            if key is not None:
                self.feed(key, source, text, offset)
            return
        inner, inner_at = text[1:-1], offset + 1
        items = [(p, a) for p, a in split_top(inner, ",", inner_at) if p.strip()]
        if t.depth > 0:
            if t.std_array and len(items) == 1 and items[0][0].strip().startswith("{"):
                part, at = stripped(*items[0])
                inner_t = Type(t.base, t.depth, False)
                return self.decompose(source, part, at, inner_t, key)
            element = t.element()
            for part, at in items:
                part, at = stripped(part, at)
                if part.startswith("{"):
                    self.decompose(source, part, at, element, key)
                elif element.depth == 0 and not self.tree.struct_named(element.base, source.path) and key:
                    self.feed(key, source, part, at)
            return
        structs = self.tree.struct_named(t.base, source.path)
        if not structs:
            if key is not None:
                for part, at in items:
                    self.feed(key, source, part, at)
            return
        for struct in structs:
            for place, (part, at) in enumerate(items):
                part, at = stripped(part, at)
                designated = re.match(r"^\.\s*([A-Za-z_]\w*)\s*=?\s*", part)
                if designated:
                    field = designated.group(1)
                    part, at = part[designated.end():], at + designated.end()
                elif place < len(struct.fields):
                    field = struct.fields[place]
                else:
                    break
                self.field_value(source, struct, field, part, at)

    def field_value(self, source, struct, field, text, offset):
        """A value written into a struct's field; followed once the field is demanded."""
        fkey = ("field", struct.path, struct.name, field)
        text, offset = stripped(text, offset)
        ftype = struct.types.get(field)
        if text.startswith("{") and ftype is not None and (ftype.depth or self.tree.struct_named(ftype.base,
                                                                                                  source.path)):
            self.decompose(source, text, offset, ftype, fkey)
            return
        self.feed(fkey, source, text, offset)

    def feed(self, key, source, text, offset):
        """A value written into key: followed now if key is followed, else
        kept for when it is."""
        if key in self.demanded:
            self.value(source, text, offset, key)
        else:
            self._pending[key].append((source, text, offset))

    # ------------------------------------------------------------ what flows into a key

    def _into_local(self, key):
        _, path, sid, name = key
        source = self.tree.sources[path]
        scope = source.scope_by_sid[sid]
        if name in scope.locals:
            self._declared(source, scope.locals[name], key)
        if name in scope.params:
            self._arguments(source, scope, scope.params.index(name))
        self._writes(source, name, key, scope.begin, scope.end)

    def _into_global(self, key):
        _, path, offset, name = key
        source = self.tree.sources[path]
        for decl in source.globals.get(name, ()):
            if decl.offset == offset:
                self._declared(source, decl, key)
        for other in self.tree.with_word(name):
            self._writes(other, name, key, 0, len(other.code))

    def _into_field(self, key):
        _, path, struct_name, field = key
        self._index_braces()
        for struct in self.tree.structs.get(struct_name, ()):
            if struct.path != path:
                continue
            if field in struct.defaults:
                decl = struct.defaults[field]
                self._declared(self.tree.sources[path], decl, key)
        for source in self.tree.with_word(field):
            for scope in source.scopes:
                if scope.cls is not None and scope.cls.name == struct_name and scope.cls.path == path:
                    for member, _, text, at in scope.inits:
                        if member == field:
                            self.value(source, text, at, key)
            self._writes(source, field, key, 0, len(source.code))

    def _into_return(self, key):
        source = self.tree.sources[key[1]]
        scope = self._scope(source, key[2])
        code = source.code
        for m in re.finditer(r"\breturn\b", code[scope.body:scope.end]):
            at = scope.body + m.end()
            if source.scope_at(at) is not scope:
                continue
            end = _expression_end(code, at)
            text, text_at = stripped(code[at:end], at)
            if text.startswith("{"):
                self.decompose(source, text, text_at, scope.ret, key)
            else:
                self.value(source, text, text_at, key, scope.ret)

    def _scope(self, source, sid):
        return source.scope_by_sid.get(sid)

    # ------------------------------------------------------------ calls

    def callees(self, source, term):
        """The functions and lambdas a call term may call."""
        args = term.args[0] if term.args else ""
        count = len(split_top(args, ",")) if args.strip() else 0
        found = []
        if term.prefix is None:
            scope = source.scope_at(term.offset)
            while scope is not None:
                for lam in source.scopes:
                    if lam.lambda_name == term.name and lam.parent is scope:
                        found.append((source, lam))
                scope = scope.parent
            if found:
                return found
        defs = [(s, d) for s, d in self.tree.functions.get(term.name, ())
                if d.min_arity <= count <= d.max_arity]
        if term.prefix is None and self.tree.struct_named(term.name, source.path):
            return [(s, d) for s, d in defs if d.cls is not None and d.cls.name == term.name]
        if term.prefix is not None and "::" in term.prefix:
            qual = term.prefix.split("::")[-2]
            narrowed = [(s, d) for s, d in defs if d.qual == qual or d.cls is not None and d.cls.name == qual
                        or d.ns[-1:] == (qual,)]
            return narrowed or [(s, d) for s, d in defs if d.cls is None]
        if term.prefix is not None:
            t = self.type_of(source, term.prefix, term.prefix_offset)
            if t is None:
                return [(s, d) for s, d in defs if d.cls is not None]
            classes = self._hierarchy(t.base, source.path)
            return [(s, d) for s, d in defs if d.cls is not None and d.cls.key in classes]
        scope = source.scope_at(term.offset)
        while scope is not None and scope.cls is None:
            scope = scope.parent
        if scope is not None:
            classes = self._hierarchy(scope.cls.name, scope.cls.path)
            members = [(s, d) for s, d in defs if d.cls is not None and d.cls.key in classes]
            if members:
                return members
        return [(s, d) for s, d in defs if d.cls is None]

    def _hierarchy(self, name, path, depth=0):
        """The keys of a struct of that name and of its bases."""
        found = set()
        if depth > 6:
            return found
        for struct in self.tree.struct_named(name, path):
            found.add(struct.key)
            for base in struct.bases:
                found |= self._hierarchy(base, struct.path, depth + 1)
        return found

    # ------------------------------------------------------------ types of keys

    def key_type(self, key):
        """The declared Type of what a key names, None when not known."""
        kind = key[0]
        if kind == "local":
            source = self.tree.sources[key[1]]
            scope = self._scope(source, key[2])
            if scope is None:
                return None
            if key[3] in scope.params and key[3] in scope.ptypes:
                return scope.ptypes[key[3]]
            decl = scope.locals.get(key[3])
            return self._decl_type(source, decl, 0) if decl is not None else None
        if kind == "global":
            source = self.tree.sources[key[1]]
            for decl in source.globals.get(key[3], ()):
                if decl.offset == key[2]:
                    return self._decl_type(source, decl, 0)
            return None
        if kind == "field":
            for struct in self.tree.structs.get(key[2], ()):
                if struct.path == key[1]:
                    return struct.types.get(key[3])
            return None
        if kind == "return":
            scope = self._scope(self.tree.sources[key[1]], key[2])
            return scope.ret if scope is not None else None
        return None

    def carries_number(self, key):
        """Whether what a key names can hold a number: not a pointer to text,
        a floating point value, a truth value or an object of a struct."""
        t = self.key_type(key)
        if t is None:
            return True
        if t.base in NOT_NUMBERS or t.base == "char" and t.depth:
            return False
        return not self.tree.struct_named(t.base, key[1])

    # ------------------------------------------------------------ helpers

    def _declared(self, source, decl, key):
        if decl.init is None:
            return
        t = decl.type
        init, at = decl.init, decl.init_offset
        if decl.kind == "(":
            if t is not None and t.depth == 0 and self.tree.struct_named(t.base, source.path):
                return                    # an object built by its constructor: its arguments are a call
            init, at = init[1:-1], at + 1
        elif decl.kind == "{" and (t is None or t.depth == 0 and not self.tree.struct_named(t.base, source.path)):
            init, at = init[1:-1], at + 1
        if init.strip().startswith("{"):
            if t is not None and (t.depth or self.tree.struct_named(t.base, source.path)):
                return                    # a table of rows: its fields flow where they are read
            for part, part_at in split_top(init.strip()[1:-1], ",", at + init.index("{") + 1):
                self.value(source, part, part_at, key)
            return
        if decl.kind == "{" and t is not None and self.tree.struct_named(t.base, source.path):
            return
        self.value(source, init, at, key, t)

    def _arguments(self, source, scope, index):
        """The arguments in place index of every call of a function or lambda."""
        name = scope.name
        if not name:
            return
        if scope.lambda_name is not None:
            places = [(source, scope.parent.begin if scope.parent else 0,
                       scope.parent.end if scope.parent else len(source.code))]
        else:
            places = [(s, 0, len(s.code)) for s in self.tree.with_word(name)]
        ctor = scope.cls is not None and scope.cls.name == name
        param = scope.params[index]
        key = ("local", source.path, scope.sid, param)
        t = scope.ptypes.get(param)
        for other, begin, end in places:
            for args, at, name_at, prefix, prefix_at in self.calls(other, name, begin, end, ctor):
                parts = split_top(args, ",", at) if args.strip() else []
                if not (scope.min_arity <= len(parts) <= scope.max_arity) or index >= len(parts):
                    continue
                if scope.lambda_name is None:
                    call = Term("call", name_at, name=name, prefix=prefix, prefix_offset=prefix_at, args=(args, at))
                    if not any(d is scope for _, d in self.callees(other, call)):
                        continue
                part, part_at = stripped(*parts[index])
                if part.startswith("{") and t is not None:
                    self.decompose(other, part, part_at, t, key)
                else:
                    self.value(other, part, part_at, key, t)

    def calls(self, source, name, begin, end, ctor=False):
        """(argument text, its offset, offset of the name, object or
        qualifier text or None, its offset) of each call of name between
        begin and end."""
        code = source.code
        pattern = re.compile(r"(?<![\w~])" + re.escape(name) + r"\s*(?:<[^<>;{}()]*>\s*)?([({])")
        for m in pattern.finditer(code, begin, end):
            if m.group(1) == "{" and not ctor:
                continue
            close = closing(code, m.end())
            before, stop = _left(code, m.start())
            prefix, prefix_at = None, None
            if before.endswith(("->", ".")) and not before.endswith(".."):
                cut = stop - (2 if before.endswith("->") else 1)
                prefix_at = self._chain_start(code, cut)
                prefix = code[prefix_at:cut]
            elif before.endswith("::"):
                prefix_at = self._chain_start(code, stop - 2)
                prefix = re.sub(r"\s+", "", code[prefix_at:stop]) + name
            yield code[m.end():close - 1], m.end(), m.start(), prefix, prefix_at
        if ctor:
            decls = [d for ds in source.globals.values() for d in ds] + \
                [d for s in source.scopes for d in s.locals.values()]
            for decl in decls:
                if decl.type is not None and decl.type.base == name and decl.type.depth == 0 \
                        and decl.kind in "({" and decl.init and begin <= decl.offset < end:
                    yield decl.init[1:-1], decl.init_offset + 1, decl.offset, None, None

    def _writes(self, source, name, key, begin, end):
        """Values written into name between begin and end: assignments,
        comparisons, switch cases, initialiser lists, range-for."""
        code = source.code
        for m in re.finditer(r"(?<![\w])" + re.escape(name) + r"\b", code[begin:end]):
            at = begin + m.start()
            # The whole postfix expression the name ends.
            start = at
            while True:
                before, stop = _left(code, start)
                if before.endswith("->"):
                    start = self._chain_start(code, stop - 2)
                elif before.endswith(".") and not before.endswith(".."):
                    start = self._chain_start(code, stop - 1)
                elif before.endswith("::"):
                    start = self._chain_start(code, stop - 2)
                else:
                    break
            end_at = at + len(name)
            while True:
                rest = code[end_at:]
                s = rest.lstrip()
                if s.startswith("["):
                    end_at = closing(code, end_at + len(rest) - len(s) + 1)
                else:
                    break
            expr = code[start:end_at]
            if not self._is_key(source, expr, start, name, at, key):
                continue
            after = code[end_at:]
            a = after.lstrip()
            a_at = end_at + len(after) - len(a)
            if re.match(r"=(?!=)", a):
                stop = _expression_end(code, a_at + 1)
                text, text_at = stripped(code[a_at + 1:stop], a_at + 1)
                if text.startswith("{"):
                    self.decompose(source, text, text_at, self.type_of(source, expr, start), key)
                else:
                    self.value(source, text, text_at, key)
            elif re.match(r"[!=]=", a):
                stop = _expression_end(code, a_at + 2, OPERAND_STOPS)
                self.value(source, code[a_at + 2:stop], a_at + 2, key)
            before, stop = _left(code, start)
            if re.search(r"[!=]=$", before):
                left_end = stop - 2
                left_start = self._operand_start(code, left_end)
                self.value(source, code[left_start:left_end], left_start, key)
            switch = re.search(r"\bswitch\s*\(\s*$", before)
            if switch and code[end_at:].lstrip().startswith(")"):
                body = code.index("{", end_at)
                self._cases(source, body, key)

    def _chain_start(self, code, at):
        i = at
        while i > 0:
            c = code[i - 1]
            if c.isalnum() or c == "_" or c in " \t":
                i -= 1
            elif c in ")]":
                depth, j = 0, i - 1
                while j >= 0:
                    if code[j] in ")]":
                        depth += 1
                    elif code[j] in "([":
                        depth -= 1
                        if depth == 0:
                            break
                    j -= 1
                i = j
            elif code[i - 2:i] == "->" or c == "." or code[i - 2:i] == "::":
                i -= 2 if c in ">:" else 1
            else:
                break
        while i < at and code[i] in " \t\n":
            i += 1
        return i

    def _operand_start(self, code, at):
        depth, i = 0, at
        while i > 0:
            c = code[i - 1]
            if c in ")]":
                depth += 1
            elif c in "([":
                if depth == 0:
                    break
                depth -= 1
            elif depth == 0 and c == ":" and code[i - 2:i] == "::":
                i -= 2
                continue
            elif depth == 0 and (c in ";,{}?:=!<>" or code[i - 2:i] in ("&&", "||")):
                break
            i -= 1
        return i

    def _cases(self, source, body, key):
        code = source.code
        end = closing(code, body + 1)
        depth, i = 0, body + 1
        while i < end - 1:
            c = code[i]
            if c == "{":
                depth += 1
            elif c == "}":
                depth -= 1
            elif depth == 0 and code.startswith("case", i) and not (code[i - 1].isalnum() or code[i - 1] == "_"):
                m = re.compile(r"case\b\s*([^:]+(?:::[^:]+)*?)\s*:(?!:)").match(code, i)
                if m:
                    self.value(source, m.group(1), m.start(1), key)
                    i = m.end()
                    continue
            elif depth == 0 and code.startswith("switch", i):
                inner = code.find("{", i)
                i = closing(code, inner + 1) if inner >= 0 else i + 1
                continue
            i += 1

    def _is_key(self, source, expr, start, name, at, key):
        """Whether a postfix expression ending in name stands for key."""
        member = re.search(r"(\.|->)\s*" + re.escape(name) + r"\s*(?:\[.*)?$", expr, re.S)
        if key[0] == "field":
            if member:
                prefix = expr[:member.start()]
                return any((s.path, s.name) == (key[1], key[2])
                           for s in self.member_structs(source, prefix, start, name))
            return key in self.resolve(source, at, name)
        if member:
            return False
        qualified = re.search(r"([\w:]+::)\s*" + re.escape(name) + r"\s*(?:\[.*)?$", expr, re.S)
        found = self.resolve(source, at, (qualified.group(1) if qualified else "") + name)
        return key in found

    # ------------------------------------------------------------ the brace lists of the tree

    def _index_braces(self):
        """Every brace list whose type is known, decomposed once into the
        fields it writes (followed when a field is demanded)."""
        if self._brace_index is not None:
            return
        self._brace_index = True
        tree = self.tree
        for source in tree.sources.values():
            code = source.code
            decls = [d for ds in source.globals.values() for d in ds] + \
                [d for s in source.scopes for d in s.locals.values()]
            for decl in decls:
                if decl.init is None or decl.type is None:
                    continue
                t = decl.type
                if not (t.depth or tree.struct_named(t.base, source.path)):
                    continue
                init, at = decl.init.strip(), decl.init_offset
                if decl.kind == "(":
                    continue
                if init.startswith("{"):
                    self.decompose(source, init, at + decl.init.index("{"), t)
            for struct in source.structs:
                for field, decl in struct.defaults.items():
                    ft = struct.types.get(field)
                    if decl.init and decl.init.strip().startswith("{") and ft is not None and \
                            (ft.depth or tree.struct_named(ft.base, source.path)):
                        self.decompose(source, decl.init.strip(), decl.init_offset, ft)
            for scope in source.scopes:
                if scope.ret is None:
                    continue
                if not (scope.ret.depth or tree.struct_named(scope.ret.base, source.path)):
                    continue
                for m in re.finditer(r"\breturn\s*(\{)", code[scope.body:scope.end]):
                    at = scope.body + m.start(1)
                    if source.scope_at(at) is not scope:
                        continue
                    close = closing(code, at + 1)
                    self.decompose(source, code[at:close], at, scope.ret)
            # T{...}, a brace list handed to a function, pushed into a container
            for m in re.finditer(r"(?<![\w.>])([A-Za-z_]\w*)\s*\{", code):
                name = m.group(1)
                if name in KEYWORDS or name in CONTROL:
                    continue
                structs = tree.struct_named(name, source.path)
                if not structs:
                    continue
                before, _ = _left(code, m.start())
                if re.search(r"\b(?:struct|class|union|enum)\s*$", before) or before.endswith("::") \
                        or source.struct_at_body(m.end()) is not None:
                    continue                  # a struct's own body, or one derived from it
                at = m.end() - 1
                close = closing(code, at + 1)
                self.decompose(source, code[at:close], at, Type(name))
            for m in re.finditer(r"([(,])\s*\{", code):
                at = m.end() - 1
                if source.scope_at(at) is None:
                    continue
                call = self._enclosing_call(source, m.start())
                if call is None:
                    continue
                callee, prefix, prefix_at, index = call
                close = closing(code, at + 1)
                text = code[at:close]
                t = None
                if callee in ELEMENT_TAKERS and prefix:
                    ct = self.type_of(source, prefix, prefix_at)
                    t = ct.element() if ct is not None else None
                else:
                    for s, scope in tree.functions.get(callee, ()):
                        if index < len(scope.params):
                            t = scope.ptypes.get(scope.params[index])
                            if t is not None:
                                break
                if t is not None:
                    self.decompose(source, text, at, t)
                else:
                    self._untyped(source, text, at)

    def _enclosing_call(self, source, at):
        """(callee, object text or None, its offset, argument index) of the
        call whose argument list holds at; None if it is no call."""
        code = source.code
        depth, i, index = 0, at, 0
        if code[at] == ",":
            index = 1
        while i > 0 and code[at] != "(":
            i -= 1
            c = code[i]
            if c in ")]}":
                depth += 1
            elif c in "([{":
                if depth == 0:
                    if c != "(":
                        return None
                    break
                depth -= 1
            elif c == "," and depth == 0:
                index += 1
            elif c == ";" and depth == 0:
                return None
        window, end = _left(code, i)
        head = re.search(r"([A-Za-z_]\w*)$", window)
        if not head or head.group(1) in CONTROL:
            return None
        before, end = _left(code, end - len(head.group(1)))
        prefix, prefix_at = None, None
        if before.endswith(("->", ".")) and not before.endswith(".."):
            cut = end - (2 if before.endswith("->") else 1)
            prefix_at = self._chain_start(code, cut)
            prefix = code[prefix_at:cut]
        return head.group(1), prefix, prefix_at, index

    def _untyped(self, source, text, at):
        """A brace list of rows whose type is not known: each row taken for
        every struct the file sees with as many fields."""
        inner = text[1:-1]
        rows = [(p, a) for p, a in split_top(inner, ",", at + 1) if p.strip()]
        for row, row_at in rows:
            row, row_at = stripped(row, row_at)
            if not row.startswith("{"):
                continue
            count = _element_count(row[1:-1])
            for name, structs in self.tree.structs.items():
                for struct in structs:
                    if len(struct.fields) == count and struct.path in self.tree.visible(source.path) \
                            and not struct.name.startswith("<"):
                        self.decompose(source, row, row_at, Type(struct.name))


def parse_tree(source_dir, paths):
    sources = {}
    for path in paths:
        try:
            with open(os.path.join(source_dir, path), encoding="utf-8", errors="replace") as f:
                sources[path] = Source(path, f.read())
        except OSError:
            continue
    return sources
