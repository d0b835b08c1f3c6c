// Value transformers of OID library entries: an entry names one in its formatType and gives
// its parameters in formatValue; the transformer turns the raw value a device returned into
// the value to report and tells what that value is (type, unit kind, value mode, lookup).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/QorNewChannel.h"
#include "framework/QorUnit.h"
#include "values/HalByteHelper.h"
#include "values/HalVariant.h"

namespace snmpwex {

class TOidData;

class TTransformerException : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Less-than on texts without regard to ASCII case, for dictionaries keyed that way.
struct TCaseInsensitiveLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

class TDataTransformer {
  public:
    // Borrows aVal: the entry owns its transformer and outlives it.
    explicit TDataTransformer(const TOidData& aVal);
    virtual ~TDataTransformer();
    TDataTransformer(const TDataTransformer&) = delete;
    TDataTransformer& operator=(const TDataTransformer&) = delete;

    // Parses the parameter text; TTransformerException for parameters that cannot work.
    virtual void Init(const std::string& aFmtValue);
    virtual std::string getTransformerID() const = 0;
    // Changes *Val in place and returns true, or returns false and leaves it as it was.
    // Never raises for a value that cannot be transformed.
    virtual bool Transform(THalVariant* Val) = 0;

    // The transformer named by src's formatType with src's parameters, or null when src is
    // null, the id is unknown or the parameters are refused.
    // When aError is given, it receives the reason a named transformer was refused (such as
    // "Invalid RegEx pattern \"(a\""), and is emptied otherwise.
    static std::unique_ptr<TDataTransformer> TransformerFactory(const TOidData* src,
                                                                std::string* aError = nullptr);
    // Whether an id (any letter case) names a transformer.
    static bool isRegistered(std::string_view aId);

    const TOidData& OidData() const { return *fOidData; }
    const std::string& TransformerName() const { return fTransformerName; }
    TQorUnitKind UnitKind() const { return fQorUnitKind; }
    TQorValueMode ValueMode() const { return fQorValueMode; }
    const std::string& CustomUnit() const { return fCustomUnit; }
    const std::string& LookupName() const { return fLookupName; }
    uint16_t ResultDataType() const { return fResultDataType; }
    int32_t NormalizedDT() const { return fNormalizedDT; }

  protected:
    // Fills the common fields; the factory calls Init afterwards (a constructor cannot reach
    // the subclass's Init).
    void setTransformerName(std::string_view aId);

    const TOidData* fOidData;
    std::string fTransformerName;
    TQorUnitKind fQorUnitKind = oukNone;
    TQorValueMode fQorValueMode = ovmNone;
    std::string fCustomUnit;
    std::string fLookupName;
    uint16_t fResultDataType = 0;
    int32_t fNormalizedDT = 0;
};

// Text -> number, e.g. "up" -> 1, for values that a device reports as words.
class TTransformRevLookup final : public TDataTransformer {
  public:
    using TDataTransformer::TDataTransformer;
    void Init(const std::string& aFmtValue) override;
    std::string getTransformerID() const override { return "reverselookup"; }
    bool Transform(THalVariant* Val) override;

  private:
    std::map<std::string, std::string, TCaseInsensitiveLess> fRevDictionary;
};

// A run of bytes of the value, optionally byte-swapped, read as the result type.
class TTransformSubstr final : public TDataTransformer {
  public:
    using TDataTransformer::TDataTransformer;
    void Init(const std::string& aFmtValue) override;
    std::string getTransformerID() const override { return "substring"; }
    bool Transform(THalVariant* Val) override;

    int32_t Offset() const { return fOffset; }
    int32_t ByteCnt() const { return fByteCnt; }
    TEndian DataOrder() const { return fDataOrder; }

  private:
    int32_t fOffset = 0;
    int32_t fByteCnt = 2147483647;
    TEndian fDataOrder = TEndian::Little;
};

// A field of SMI bits of the value read as an unsigned number.
class TTransformBitStr final : public TDataTransformer {
  public:
    using TDataTransformer::TDataTransformer;
    void Init(const std::string& aFmtValue) override;
    std::string getTransformerID() const override { return "bitstring"; }
    bool Transform(THalVariant* Val) override;

  private:
    uint32_t fOffset = 0;
    uint32_t fCount = 4294967295u;
};

// The whole match of a regular expression in the value's text. Matching is bounded by a
// match, depth and heap limit so that a pattern from a library file cannot stall a scan.
class TTransformRegEx final : public TDataTransformer {
  public:
    // Bounds of one match; a match that reaches one of them counts as no match.
    static constexpr uint32_t kMatchLimit = 1000000;
    static constexpr uint32_t kDepthLimit = 10000;
    static constexpr uint32_t kHeapLimitKiB = 16384;

    explicit TTransformRegEx(const TOidData& aVal);
    ~TTransformRegEx() override;
    void Init(const std::string& aFmtValue) override;
    std::string getTransformerID() const override { return "regex"; }
    bool Transform(THalVariant* Val) override;

    const std::string& Pattern() const { return fRegExPattern; }
    // Result of the last match that ran into a limit (a PCRE2 error code), 0 if none did.
    int lastLimitError() const;

  private:
    struct TCompiled;
    struct TCompiledDeleter {
        void operator()(TCompiled* p) const;
    };
    using TCompiledPtr = std::unique_ptr<TCompiled, TCompiledDeleter>;

    // TTransformerException "Invalid RegEx pattern \"...\"" when the text does not compile.
    static TCompiledPtr compile(const std::string& aPattern);
    TCompiledPtr pop();
    void push(TCompiledPtr aItem);

    mutable std::mutex fLock;
    std::vector<TCompiledPtr> fRegExStack;
    std::string fRegExPattern;
    std::atomic<int> fLastLimitError{0};
};

// CRC-32 (Ethernet, ZIP) over a run of the value's bytes.
class TTransformCheckSum final : public TDataTransformer {
  public:
    using TDataTransformer::TDataTransformer;
    void Init(const std::string& aFmtValue) override;
    std::string getTransformerID() const override { return "checksum"; }
    bool Transform(THalVariant* Val) override;

    // Reflected polynomial 0xEDB88320, initial value 0xFFFFFFFF, final inversion.
    static uint32_t crc32(const uint8_t* aData, size_t aLen);

  private:
    int32_t fOffset = 0;
    int32_t fByteCnt = 2147483647;
};

// Splits aText at every aDelim; blanks belong to the items; an item that starts with a
// double quote runs to the closing quote ("" inside stands for one quote), so it may hold the
// delimiter. An empty text gives no items.
std::vector<std::string> SplitDelimitedText(std::string_view aText, char aDelim);

}  // namespace snmpwex
