#pragma once
// Accessor pairs of stored model classes: a getter over the record's value and
// a setter that writes it with observation (see StoredObject::setValue).
#include "persistence/StoredObject.h"

#define VELMO_STORED(Type, getter, setter, key, reader) \
    Type getter() const { return reader(QStringLiteral(key)); } \
    void setter(const Type& value) { setValue(QStringLiteral(key), QVariant::fromValue(value)); }

#define VELMO_STORED_OPTIONAL(Type, getter, setter, key, reader) \
    std::optional<Type> getter() const { return reader(QStringLiteral(key)); } \
    void setter(const std::optional<Type>& value) { setOptional(QStringLiteral(key), value); }

#define VELMO_TEXT(getter, setter, key) VELMO_STORED(QString, getter, setter, key, text)
#define VELMO_OPTIONAL_TEXT(getter, setter, key) VELMO_STORED_OPTIONAL(QString, getter, setter, key, optionalText)
#define VELMO_DATE(getter, setter, key) VELMO_STORED(QDateTime, getter, setter, key, date)
#define VELMO_OPTIONAL_DATE(getter, setter, key) VELMO_STORED_OPTIONAL(QDateTime, getter, setter, key, optionalDate)
#define VELMO_INTEGER(getter, setter, key) VELMO_STORED(qint64, getter, setter, key, integer)
#define VELMO_OPTIONAL_INTEGER(getter, setter, key) VELMO_STORED_OPTIONAL(qint64, getter, setter, key, optionalInteger)
#define VELMO_REAL(getter, setter, key) VELMO_STORED(double, getter, setter, key, real)
#define VELMO_OPTIONAL_REAL(getter, setter, key) VELMO_STORED_OPTIONAL(double, getter, setter, key, optionalReal)
#define VELMO_BOOL(getter, setter, key) VELMO_STORED(bool, getter, setter, key, boolean)
#define VELMO_OPTIONAL_BOOL(getter, setter, key) VELMO_STORED_OPTIONAL(bool, getter, setter, key, optionalBoolean)
#define VELMO_BYTES(getter, setter, key) VELMO_STORED(QByteArray, getter, setter, key, bytes)
#define VELMO_OPTIONAL_BYTES(getter, setter, key) VELMO_STORED_OPTIONAL(QByteArray, getter, setter, key, optionalBytes)
