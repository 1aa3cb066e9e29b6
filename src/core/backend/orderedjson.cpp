#include "orderedjson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>

#include <cmath>

using namespace Qt::StringLiterals;

// A small recursive-descent reader over UTF-8 JSON. The documents it reads have already been accepted
// by QJsonDocument, so it only has to be correct on valid JSON and fail cleanly on anything else.
class OrderedJsonReader
{
public:
    explicit OrderedJsonReader(QByteArrayView json) : m_json(json) {}

    std::optional<OrderedJson> topLevelMember(QStringView key)
    {
        skipSpace();
        if (!take('{'))
            return std::nullopt;
        skipSpace();
        if (take('}'))
            return std::nullopt;
        // A key given twice keeps its last value, as QJsonDocument does: the errors read here must be
        // the ones the gateway saw there.
        std::optional<OrderedJson> found;
        for (;;) {
            QString name;
            skipSpace();
            if (!string(&name))
                return std::nullopt;
            skipSpace();
            if (!take(':'))
                return std::nullopt;
            if (name == key) {
                OrderedJson member;
                if (!value(&member, 0))
                    return std::nullopt;
                // For {"a":1,"b":2,"a":3} and key "a", found holds 1, b is skipped, then 3
                // replaces the 1. The scan has to reach the closing brace before it can answer.
                found = std::move(member);
            } else if (!value(nullptr, 0)) {
                return std::nullopt;
            }
            skipSpace();
            if (take(','))
                continue;
            if (take('}'))
                return found;
            return std::nullopt; // garbage: nothing read here can be trusted
        }
    }

private:
    // As deep as QJsonDocument itself accepts.
    static constexpr int MaxDepth = 1024;

    // The '\0' at the end of the input matches no character the callers ask for, so truncated JSON
    // fails in take() or value() without a bounds check of their own.
    char peek() const { return m_pos < m_json.size() ? m_json[m_pos] : '\0'; }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    void skipSpace()
    {
        while (m_pos < m_json.size()) {
            const char c = m_json[m_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    bool literal(QByteArrayView word)
    {
        // Only the prefix is compared: in "truex" the word is accepted here, and the x is then
        // refused by the caller, which expects a comma or a closing bracket.
        if (m_json.sliced(m_pos).startsWith(word)) {
            m_pos += word.size();
            return true;
        }
        return false;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Reads a string literal; with out == nullptr it is only skipped.
    bool string(QString *out)
    {
        if (!take('"'))
            return false;
        // Unescaped text is copied in whole runs: for ab\ncd the run "ab" is flushed at the
        // backslash, the line feed is appended, and a new run starts at "cd".
        qsizetype runStart = m_pos;
        // Runs end only at ASCII quote or backslash, which never fall inside a UTF-8 sequence.
        const auto flushRun = [&] {
            if (out && m_pos > runStart)
                out->append(QString::fromUtf8(m_json.sliced(runStart, m_pos - runStart)));
        };
        while (m_pos < m_json.size()) {
            const char c = m_json[m_pos];
            if (c == '"') {
                flushRun();
                ++m_pos;
                return true;
            }
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            flushRun();
            ++m_pos;
            const char escaped = peek();
            // After a backslash that ends the input this leaves m_pos one past the end. That is
            // harmless because the '\0' from peek() falls to the default case, and callers stop at
            // false without reading on.
            ++m_pos;
            QChar decoded;
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                decoded = QLatin1Char(escaped);
                break;
            case 'b':
                decoded = u'\b';
                break;
            case 'f':
                decoded = u'\f';
                break;
            case 'n':
                decoded = u'\n';
                break;
            case 'r':
                decoded = u'\r';
                break;
            case 't':
                decoded = u'\t';
                break;
            case 'u': {
                // The four digits are indexed directly below, so their presence has to be checked
                // first.
                if (m_pos + 4 > m_json.size())
                    return false;
                char16_t unit = 0;
                for (int i = 0; i < 4; ++i) {
                    const int digit = hexDigit(m_json[m_pos + i]);
                    if (digit < 0)
                        return false;
                    // Each digit shifts the earlier ones by four bits: 00e9 gives 0, 0, 14, then
                    // 14 * 16 + 9 = 233. Four digits cannot exceed 16 bits.
                    unit = char16_t(unit * 16 + digit);
                }
                m_pos += 4;
                decoded = QChar(unit); // a surrogate pair arrives as two escapes, one unit each
                break;
            }
            default:
                return false;
            }
            if (out)
                out->append(decoded);
            runStart = m_pos;
        }
        return false;
    }

    bool number(OrderedJson *out)
    {
        const qsizetype start = m_pos;
        // Takes the longest run of characters a number may contain without checking their order,
        // relying on the document being valid already. The spelling survives: 1.50 stays "1.50"
        // and 1E3 stays "1E3".
        while (m_pos < m_json.size()) {
            const char c = m_json[m_pos];
            if ((c < '0' || c > '9') && c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
                break;
            ++m_pos;
        }
        // value() sends every unknown first character here, so an empty run is how stray text, or
        // a missing value as in [1,], is refused.
        if (m_pos == start)
            return false;
        if (out) {
            out->m_type = OrderedJson::Type::Number;
            out->m_text = QString::fromLatin1(m_json.sliced(start, m_pos - start));
        }
        return true;
    }

    // Reads one value; with out == nullptr it is only skipped.
    bool value(OrderedJson *out, int depth)
    {
        // Bounds the recursion, and with it the call stack. A top-level member's value has depth 0
        // and each array or object adds one, so depth 1024 is still read and 1025 fails.
        if (depth > MaxDepth)
            return false;
        skipSpace();
        switch (peek()) {
        case '{':
            return object(out, depth);
        case '[':
            return array(out, depth);
        case '"':
            if (out)
                out->m_type = OrderedJson::Type::String;
            return string(out ? &out->m_text : nullptr);
        case 't':
        case 'f': {
            const bool isTrue = peek() == 't';
            if (!literal(isTrue ? "true" : "false"))
                return false;
            if (out) {
                out->m_type = OrderedJson::Type::Bool;
                out->m_bool = isTrue;
            }
            return true;
        }
        case 'n':
            if (!literal("null"))
                return false;
            if (out)
                out->m_type = OrderedJson::Type::Null;
            return true;
        default:
            return number(out);
        }
    }

    bool array(OrderedJson *out, int depth)
    {
        // value() has already seen the bracket, so this cannot fail and only steps over it.
        take('[');
        if (out)
            out->m_type = OrderedJson::Type::Array;
        skipSpace();
        // An empty array has to be settled before the loop, which demands a value on each pass.
        if (take(']'))
            return true;
        for (;;) {
            OrderedJson item;
            if (!value(out ? &item : nullptr, depth + 1))
                return false;
            if (out)
                out->m_children.push_back(std::move(item));
            skipSpace();
            if (take(']'))
                return true;
            if (!take(','))
                return false;
        }
    }

    bool object(OrderedJson *out, int depth)
    {
        take('{');
        if (out)
            out->m_type = OrderedJson::Type::Object;
        skipSpace();
        if (take('}'))
            return true;
        for (;;) {
            // One node carries both key and value: string() fills m_key, and value() then sets the
            // type and contents without touching the key. Repeated keys are all kept, in order;
            // operator[] chooses between them.
            OrderedJson member;
            skipSpace();
            if (!string(out ? &member.m_key : nullptr))
                return false;
            skipSpace();
            if (!take(':'))
                return false;
            if (!value(out ? &member : nullptr, depth + 1))
                return false;
            if (out)
                out->m_children.push_back(std::move(member));
            skipSpace();
            if (take('}'))
                return true;
            if (!take(','))
                return false;
        }
    }

    // A view, not a copy: the bytes must outlive the reader. The tree does not depend on them,
    // since its texts are QStrings.
    QByteArrayView m_json;
    qsizetype m_pos = 0;
};

std::optional<OrderedJson> OrderedJson::topLevelMember(QByteArrayView json, QStringView key)
{
    return OrderedJsonReader(json).topLevelMember(key);
}

OrderedJson OrderedJson::fromJsonValue(const QJsonValue &value)
{
    OrderedJson result;
    switch (value.type()) {
    case QJsonValue::Undefined:
        break;
    case QJsonValue::Null:
        result.m_type = Type::Null;
        break;
    case QJsonValue::Bool:
        result.m_type = Type::Bool;
        result.m_bool = value.toBool();
        break;
    case QJsonValue::Double: {
        result.m_type = Type::Number;
        const double number = value.toDouble();
        // Whole numbers print without an exponent, as they were most likely written.
        constexpr double ExactIntegerLimit = 9007199254740992.0; // 2^53
        if (std::floor(number) == number && std::abs(number) < ExactIntegerLimit)
            result.m_text = QString::number(qint64(number));
        else
            result.m_text = QString::number(number, 'g', QLocale::FloatingPointShortest);
        break;
    }
    case QJsonValue::String:
        result.m_type = Type::String;
        result.m_text = value.toString();
        break;
    case QJsonValue::Array: {
        result.m_type = Type::Array;
        const QJsonArray items = value.toArray();
        for (const auto &item : items)
            result.m_children.push_back(fromJsonValue(item));
        break;
    }
    case QJsonValue::Object: {
        result.m_type = Type::Object;
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            OrderedJson member = fromJsonValue(it.value());
            member.m_key = it.key();
            result.m_children.push_back(std::move(member));
        }
        break;
    }
    }
    return result;
}

const OrderedJson &OrderedJson::operator[](QStringView key) const
{
    // One shared empty value lives as long as the program, so a failed lookup can return a
    // reference and lookups can be chained without checks. A found member's reference points into
    // this tree and lasts no longer than it.
    static const OrderedJson undefined;
    if (m_type != Type::Object)
        return undefined;
    // The last of a repeated key, as QJsonDocument and JSON.parse read it.
    for (auto member = m_children.crbegin(); member != m_children.crend(); ++member) {
        if (member->m_key == key)
            return *member;
    }
    return undefined;
}

QString OrderedJson::toString() const
{
    // The result is for reading, not for parsing again: strings get no quotes or escapes, so the
    // string "null" and a null look alike. {"a":[1,"x"],"b":null} prints as {a: [1, x], b: null}.
    switch (m_type) {
    case Type::Undefined:
    case Type::Null:
        return u"null"_s;
    case Type::Bool:
        return m_bool ? u"true"_s : u"false"_s;
    case Type::Number:
    case Type::String:
        return m_text;
    case Type::Array: {
        QStringList parts;
        for (const OrderedJson &item : m_children)
            parts.append(item.toString());
        return u'[' + parts.join(u", "_s) + u']';
    }
    case Type::Object: {
        QStringList parts;
        // A member's own toString() leaves out its key, so the key is written here; repeated keys
        // each appear.
        for (const OrderedJson &member : m_children)
            parts.append(member.m_key + u": "_s + member.toString());
        return u'{' + parts.join(u", "_s) + u'}';
    }
    }
    return u"null"_s;
}
