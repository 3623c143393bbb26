-- Tables of the back-office database, as an embedded SQLite file for the demo host, the tests
-- and the benchmarks. On the chain's server these tables belong to the host product
-- (schema_sqlserver.sql); here they are made from this file.
--
-- Every text column compares without regard to case (COLLATE NOCASE), as the server's
-- collation does: ShelfCode 'a01' finds 'A01', and a key that differs only in case is a
-- duplicate. SQLite keeps a CHAR(n) value as written (no padding, no cut); the widths are those
-- of the server, where they count GBK bytes, and the demo data keeps to them.
--
-- goods.indate and goods.IsPosted are demo additions: the goods query items need a date column
-- and an entered/not-entered flag to filter on.
--
-- Statements end with a semicolon at the end of a line; lines starting with -- are comments.

CREATE TABLE shelf (
    ShelfCode   CHAR(50)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    ShelfName   CHAR(50)  COLLATE NOCASE,
    ShelfType   CHAR(50)  COLLATE NOCASE,
    ShelfSpecs  CHAR(50)  COLLATE NOCASE,
    GrpNo       CHAR(6)   COLLATE NOCASE,
    FzPep       CHAR(12)  COLLATE NOCASE,
    Remark      CHAR(100) COLLATE NOCASE
);

CREATE TABLE shelfspdz (
    ShelfCode   CHAR(50)  COLLATE NOCASE NOT NULL,
    InCode      CHAR(13)  COLLATE NOCASE NOT NULL,
    Qty         DECIMAL(19,4),
    PRIMARY KEY (ShelfCode, InCode)
);

-- Which shelves hold a goods: the add-goods query and the shelf query items ask by InCode.
CREATE INDEX shelfspdz_incode ON shelfspdz (InCode);

CREATE TABLE goods (
    incode      CHAR(13)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    barcode     CHAR(30)  COLLATE NOCASE,
    fname       CHAR(30)  COLLATE NOCASE,
    specs       CHAR(12)  COLLATE NOCASE,
    snprc       DECIMAL(12,2),
    -- Date the goods was first received, 'yyyy-mm-dd' (text, so that it compares as written).
    indate      CHAR(10)  COLLATE NOCASE,
    -- '1' once the goods has been entered into the books, '0' before.
    IsPosted    CHAR(1)   COLLATE NOCASE NOT NULL DEFAULT '0'
);

CREATE INDEX goods_barcode ON goods (barcode);

CREATE TABLE dept (
    code        CHAR(6)   COLLATE NOCASE NOT NULL PRIMARY KEY,
    describ     CHAR(30)  COLLATE NOCASE,
    -- S sales floor (food), C sales floor (general goods); other letters are back offices.
    dtype       CHAR(1)   COLLATE NOCASE
);

CREATE TABLE muser (
    username    CHAR(10)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    userscrip   CHAR(20)  COLLATE NOCASE
);

-- System parameters: one row.
CREATE TABLE Important (
    shopno        CHAR(10)  COLLATE NOCASE,
    p1            CHAR(50)  COLLATE NOCASE,
    p2            INTEGER,
    SPFlag        CHAR(1)   COLLATE NOCASE,
    PLFlag        CHAR(1)   COLLATE NOCASE,
    DHFlag        CHAR(1)   COLLATE NOCASE,
    LogSaveMonth  INTEGER,
    ShopMode      CHAR(1)   COLLATE NOCASE,
    DJNum         INTEGER,
    CheckBarCode  CHAR(1)   COLLATE NOCASE,
    IsLxKc        CHAR(1)   COLLATE NOCASE,
    PrintRpt      INTEGER,
    PrtRptMode    INTEGER,
    Iprecision    INTEGER,
    Rprecision    INTEGER,
    Mprecision    INTEGER,
    Nprecision    INTEGER,
    SysType       CHAR(1)   COLLATE NOCASE
);

-- Query items of the query-condition dialog, per screen (Item).
CREATE TABLE querycs (
    Item        VARCHAR(20)  COLLATE NOCASE NOT NULL,
    ItemIndex   INTEGER      NOT NULL,
    ItemName    VARCHAR(30)  COLLATE NOCASE,
    FieldName   VARCHAR(100) COLLATE NOCASE,
    Fieldtype   CHAR(1)      COLLATE NOCASE,
    Expr1       VARCHAR(255) COLLATE NOCASE,
    Expr2       VARCHAR(255) COLLATE NOCASE,
    Expr3       VARCHAR(255) COLLATE NOCASE,
    Mark        CHAR(1)      COLLATE NOCASE,
    DefValue    VARCHAR(255) COLLATE NOCASE,
    PRIMARY KEY (Item, ItemIndex)
);

-- Saved searches of the query-condition dialog, per user (UserCode, the host's user code)
-- and screen (Item, as in querycs): the search as JSON text under its name; the one run last
-- under the empty name.
CREATE TABLE querysave (
    UserCode    VARCHAR(20)  COLLATE NOCASE NOT NULL,
    Item        VARCHAR(20)  COLLATE NOCASE NOT NULL,
    SaveName    VARCHAR(50)  COLLATE NOCASE NOT NULL,
    SaveText    TEXT         NOT NULL,
    PRIMARY KEY (UserCode, Item, SaveName)
);

-- Stored report templates of the report-printing library: the name, and the designed
-- template (JSON text; null until the template is designed).
CREATE TABLE xtprnreport (
    RptName     VARCHAR(50)  COLLATE NOCASE NOT NULL PRIMARY KEY,
    RptTemplate TEXT
);
