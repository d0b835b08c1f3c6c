// Helpers shared by the OID entry and OID library tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "oidlib/OidData.h"

namespace snmpwex::test {

// Every stored field that a library file or a full row carries, compared one by one so that
// a failure names the field.
inline void ExpectSameStoredFields(const TOidData& a, const TOidData& b) {
    SCOPED_TRACE("entry " + a.name + " / " + b.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.oid, b.oid);
    EXPECT_EQ(a.units, b.units);
    EXPECT_EQ(a.max, b.max);
    EXPECT_EQ(a.typ, b.typ);
    EXPECT_EQ(a.indicator, b.indicator);
    EXPECT_EQ(a.unittype, b.unittype);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.scalemultiply, b.scalemultiply);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.description, b.description);
    EXPECT_EQ(a.usegetnext, b.usegetnext);
    EXPECT_EQ(a.is64bit, b.is64bit);
    EXPECT_EQ(a.isunsigned, b.isunsigned);
    EXPECT_EQ(a.isfloat, b.isfloat);
    EXPECT_EQ(a.lookupname, b.lookupname);
    EXPECT_EQ(a.originalOID, b.originalOID);
    EXPECT_EQ(a.originalLabel, b.originalLabel);
    EXPECT_EQ(a.tableOID, b.tableOID);
    EXPECT_EQ(a.displayHint, b.displayHint);
    EXPECT_EQ(a.datatype, b.datatype);
    EXPECT_EQ(a.dataSize, b.dataSize);
    EXPECT_EQ(a.fUnitSourceList, b.fUnitSourceList);
    EXPECT_EQ(a.unitNormalized, b.unitNormalized);
    EXPECT_EQ(a.groupmajor, b.groupmajor);
    EXPECT_EQ(a.groupminor, b.groupminor);
    EXPECT_EQ(a.groupsub, b.groupsub);
    EXPECT_EQ(a.formatType, b.formatType);
    EXPECT_EQ(a.formatValue, b.formatValue);
    EXPECT_EQ(a.getOptions(), b.getOptions());
    EXPECT_EQ(a.hasOptions(), b.hasOptions());
    EXPECT_EQ(a.fInvalidValues, b.fInvalidValues);
}

// An entry with every stored field set to something other than its default, including
// texts that need escaping in XML.
inline std::unique_ptr<TOidData> MakeRichEntry(const std::string& aName, const std::string& aOid) {
    auto e = std::make_unique<TOidData>();
    e->name = aName;
    e->oid = aOid;
    e->units = "pkts <&> \"q\"";
    e->max = 5000000000LL;
    e->typ = vmDiff;
    e->indicator = "In Octets";
    e->unittype = sutCount;
    e->scale = "8";
    e->scalemultiply = true;
    e->kind = mkDirect;
    e->description = "line one\nline two\r\nwith tab\tand ]]> and a \xC3\xA9";
    e->usegetnext = true;
    e->is64bit = true;
    e->isunsigned = false;
    e->isfloat = true;
    e->lookupname = "zyqo.standardlookups.status";
    e->originalLabel = "ifInOctets";
    e->displayHint = "1x:";
    e->datatype = "ASN_COUNTER64";
    e->dataSize = -17;
    e->setUnitSource("Count|Bytes");
    e->unitNormalized = "TimeSeconds";
    e->groupminor = "minor";
    e->formatType = "substring";
    e->formatValue = "2,4,BE";
    e->setOptions("LimitMaxError=90|ThousandSeparator=.|\"Sep=a|b\"");
    e->setInvalidValues("0|-1|4294967295");
    return e;
}

}  // namespace snmpwex::test
