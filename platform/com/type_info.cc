/*
 * Answers name lookups and type information requests from static interface descriptions.
 * DescribedTypeInfo wraps a description in a small object, and that object's lookup goes back to
 * DescribedIDsOfNames, so both routes give the same answers.
 */
#include "platform/com/type_info.h"


namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c; }

// Descriptions name things in ASCII, so a name matches when its UTF-16 units fold
// to the same letters.
bool SameName(LPOLESTR name, std::string_view described) {
  size_t i = 0;
  for (; name[i] != 0; ++i) {
    // The described name is a view without a terminator, so its length is checked before each
    // read. "Echoes" against "Echo" stops here at i = 4; "Ech" fails the final length test
    // instead.
    if (i == described.size()) return false;
    if (FoldAscii(name[i]) != FoldAscii(static_cast<unsigned char>(described[i]))) return false;
  }
  return i == described.size();
}

class DescriptionTypeInfo final : public ComObject<ITypeInfo> {
 public:
  explicit DescriptionTypeInfo(const InterfaceDescription& description) : description_(description) {}

  HRESULT GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, DISPID* pMemId) override {
    return DescribedIDsOfNames(description_, rgszNames, cNames, pMemId);
  }
  const InterfaceDescription& GetDescription() override { return description_; }

 private:
  // Held by reference, not copied, so the description must outlive this object.
  const InterfaceDescription& description_;
};

}  // namespace

ComPtr<ITypeInfo> MakeTypeInfo(const InterfaceDescription& description) {
  return MakeComObject<DescriptionTypeInfo>(description);
}

HRESULT DescribedIDsOfNames(const InterfaceDescription& description, LPOLESTR* rgszNames,
                            UINT cNames, DISPID* rgDispId) {
  if (cNames == 0) return S_OK;
  if (rgszNames == nullptr || rgDispId == nullptr) return E_POINTER;
  // Marks every entry first, so an unknown method can return at once, and an entry still unmatched
  // after its search is recognisable below.
  for (UINT i = 0; i < cNames; ++i) rgDispId[i] = DISPID_UNKNOWN;

  const MethodDescription* method = nullptr;
  for (const MethodDescription& candidate : description.methods) {
    if (rgszNames[0] != nullptr && SameName(rgszNames[0], candidate.name)) {
      method = &candidate;
      break;
    }
  }
  if (method == nullptr) return DISP_E_UNKNOWNNAME;
  rgDispId[0] = method->dispid;

  HRESULT result = S_OK;
  // For {"Scale", "CALLS", "x"} on a method with parameters factor, value and calls, this gives 2,
  // then DISPID_UNKNOWN and an error result.
  for (UINT i = 1; i < cNames; ++i) {
    const auto& parameters = method->parameters;
    for (size_t p = 0; p < parameters.size(); ++p) {
      if (rgszNames[i] != nullptr && SameName(rgszNames[i], parameters[p].name)) {
        rgDispId[i] = static_cast<DISPID>(p);
        break;
      }
    }
    if (rgDispId[i] == DISPID_UNKNOWN) result = DISP_E_UNKNOWNNAME;
  }
  return result;
}

HRESULT DescribedTypeInfo(const InterfaceDescription& description, UINT iTInfo, ITypeInfo** ppTInfo) {
  if (ppTInfo == nullptr) return E_POINTER;
  *ppTInfo = nullptr;
  if (iTInfo != 0) return DISP_E_BADINDEX;
  *ppTInfo = MakeTypeInfo(description).Detach();
  return S_OK;
}
