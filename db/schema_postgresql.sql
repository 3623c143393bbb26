-- Tables of the back-office database on PostgreSQL (15 or later), the real server of the tests.
-- On the chain's server these tables belong to the host product (schema_sqlserver.sql); this
-- script sets up a PostgreSQL database with the same tables, for instance:
--     psql -d <database> -f schema_postgresql.sql
--
-- The production collation compares text without regard to case: every text column here is
-- citext, which compares, sorts and matches LIKE patterns without regard to case ('a01' finds
-- 'A01', a key that differs only in case is a duplicate). Like the embedded database, a value
-- is kept as written, without the blanks that pad a CHAR value on SQL Server, so LIKE '%ab'
-- finds 'ab' there too. Each column keeps the server's width, counted in GBK bytes as there
-- (a Chinese character takes two); a value longer than that is refused.
--
-- goods.indate and goods.IsPosted are demo additions: the goods query items need a date column
-- and an entered/not-entered flag to filter on.
--
-- Statements end with a semicolon at the end of a line; lines starting with -- are comments.

CREATE EXTENSION IF NOT EXISTS citext;

-- Width of a text in the production code page.
CREATE OR REPLACE FUNCTION gbk_width(value text) RETURNS integer
    LANGUAGE sql IMMUTABLE STRICT
    AS $$ SELECT octet_length(convert_to(value, 'GBK')) $$;

CREATE TABLE shelf (
    ShelfCode    citext NOT NULL PRIMARY KEY CHECK (gbk_width(ShelfCode) <= 50),
    ShelfName    citext CHECK (gbk_width(ShelfName) <= 50),
    ShelfType    citext CHECK (gbk_width(ShelfType) <= 50),
    ShelfSpecs   citext CHECK (gbk_width(ShelfSpecs) <= 50),
    GrpNo        citext CHECK (gbk_width(GrpNo) <= 6),
    FzPep        citext CHECK (gbk_width(FzPep) <= 12),
    Remark       citext CHECK (gbk_width(Remark) <= 100)
);

CREATE TABLE shelfspdz (
    ShelfCode    citext NOT NULL CHECK (gbk_width(ShelfCode) <= 50),
    InCode       citext NOT NULL CHECK (gbk_width(InCode) <= 13),
    Qty          NUMERIC(19,4),
    PRIMARY KEY (ShelfCode, InCode)
);

-- Which shelves hold a goods: the add-goods query and the shelf query items ask by InCode.
CREATE INDEX shelfspdz_incode ON shelfspdz (InCode);

CREATE TABLE goods (
    incode       citext NOT NULL PRIMARY KEY CHECK (gbk_width(incode) <= 13),
    barcode      citext CHECK (gbk_width(barcode) <= 30),
    fname        citext CHECK (gbk_width(fname) <= 30),
    specs        citext CHECK (gbk_width(specs) <= 12),
    snprc        NUMERIC(12,2),
    -- Date the goods was first received, 'yyyy-mm-dd' (text, as in the embedded database).
    indate       citext CHECK (gbk_width(indate) <= 10),
    -- '1' once the goods has been entered into the books, '0' before.
    IsPosted     citext NOT NULL DEFAULT '0' CHECK (gbk_width(IsPosted) <= 1)
);

CREATE INDEX goods_barcode ON goods (barcode);

CREATE TABLE dept (
    code         citext NOT NULL PRIMARY KEY CHECK (gbk_width(code) <= 6),
    describ      citext CHECK (gbk_width(describ) <= 30),
    -- S sales floor (food), C sales floor (general goods); other letters are back offices.
    dtype        citext CHECK (gbk_width(dtype) <= 1)
);

CREATE TABLE muser (
    username     citext NOT NULL PRIMARY KEY CHECK (gbk_width(username) <= 10),
    userscrip    citext CHECK (gbk_width(userscrip) <= 20)
);

-- System parameters: one row.
CREATE TABLE Important (
    shopno       citext CHECK (gbk_width(shopno) <= 10),
    p1           citext CHECK (gbk_width(p1) <= 50),
    p2           INTEGER,
    SPFlag       citext CHECK (gbk_width(SPFlag) <= 1),
    PLFlag       citext CHECK (gbk_width(PLFlag) <= 1),
    DHFlag       citext CHECK (gbk_width(DHFlag) <= 1),
    LogSaveMonth INTEGER,
    ShopMode     citext CHECK (gbk_width(ShopMode) <= 1),
    DJNum        INTEGER,
    CheckBarCode citext CHECK (gbk_width(CheckBarCode) <= 1),
    IsLxKc       citext CHECK (gbk_width(IsLxKc) <= 1),
    PrintRpt     INTEGER,
    PrtRptMode   INTEGER,
    Iprecision   INTEGER,
    Rprecision   INTEGER,
    Mprecision   INTEGER,
    Nprecision   INTEGER,
    SysType      citext CHECK (gbk_width(SysType) <= 1)
);

-- Query items of the query-condition dialog, per screen (Item).
CREATE TABLE querycs (
    Item         citext NOT NULL CHECK (gbk_width(Item) <= 20),
    ItemIndex    INTEGER      NOT NULL,
    ItemName     citext CHECK (gbk_width(ItemName) <= 30),
    FieldName    citext CHECK (gbk_width(FieldName) <= 100),
    Fieldtype    citext CHECK (gbk_width(Fieldtype) <= 1),
    Expr1        citext CHECK (gbk_width(Expr1) <= 255),
    Expr2        citext CHECK (gbk_width(Expr2) <= 255),
    Expr3        citext CHECK (gbk_width(Expr3) <= 255),
    Mark         citext CHECK (gbk_width(Mark) <= 1),
    DefValue     citext CHECK (gbk_width(DefValue) <= 255),
    PRIMARY KEY (Item, ItemIndex)
);

-- Saved searches of the query-condition dialog, per user (UserCode, the host's user code)
-- and screen (Item, as in querycs): the search as JSON text under its name; the one run last
-- under the empty name.
CREATE TABLE querysave (
    UserCode     citext NOT NULL CHECK (gbk_width(UserCode) <= 20),
    Item         citext NOT NULL CHECK (gbk_width(Item) <= 20),
    SaveName     citext NOT NULL CHECK (gbk_width(SaveName) <= 50),
    SaveText     text   NOT NULL,
    PRIMARY KEY (UserCode, Item, SaveName)
);

-- Stored report templates of the report-printing library.
-- RptTemplate: the designed template as JSON text, null until the template is designed.
CREATE TABLE xtprnreport (
    RptName      citext NOT NULL PRIMARY KEY CHECK (gbk_width(RptName) <= 50),
    RptTemplate  text
);
