// What the element kinds' IDispatch tables share: the DISPIDs that several interfaces give
// the same property, the parameter lists of puts and lookups, and Describe.
#pragma once

#include <span>
#include <string_view>

#include "platform/web/html/html_dispatch.h"
#include "platform/web/html/html_interfaces.h"

namespace element_descriptions {

constexpr DISPID kDispidName = -2147418112;
constexpr DISPID kDispidValue = -2147413011;
constexpr DISPID kDispidForm = -2147416108;
constexpr DISPID kDispidSrc = -2147415112;
constexpr DISPID kDispidType = 2000;

constexpr ParameterDescription kBstrValue[] = {{"v", ValueKind::kBstr, Direction::kIn}};
constexpr ParameterDescription kBoolValue[] = {{"v", ValueKind::kBool, Direction::kIn}};
constexpr ParameterDescription kItemParams[] = {{"name", ValueKind::kVariant, Direction::kIn},
                                                {"index", ValueKind::kVariant, Direction::kIn}};

constexpr const IID* kFormIid = &IHTMLFormElement::kIid;

template <class I>
constexpr InterfaceDescription Describe(std::string_view name, std::span<const MethodDescription> methods) {
  return {name, I::kIid, methods};
}

}  // namespace element_descriptions
