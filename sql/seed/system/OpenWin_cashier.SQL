/* 開窗: 門市、收銀單發票號碼 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('POSMC','001','W','門市','開窗:門市代號',
'SELECT MC001,MC002,MC029 FROM POSMC'+CHAR(13)+'/*WHERE*/ ',
'',
'MC001,門市代號,10,字串'+CHAR(13)+'MC002,門市名稱,20,字串'+CHAR(13)+'MC029,統一編號,10,字串',
'',
'MC001;門市代號;MC001;MC001'+CHAR(13)+'MC002;門市名稱;MC002;MC002',
'MC001','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('POSTA','W80','W','收銀單發票號碼','開窗:收銀單的電子發票號碼',
'SELECT DISTINCT TAXNO,DATE1,STORENO,POSNO,CONO FROM POSTA'+CHAR(13)+'/*WHERE*/ WHERE TAXNO<>'''' AND INVKIND=''4'' ',
'',
'TAXNO,發票號碼,10,字串'+CHAR(13)+'DATE1,發票日期,8,字串'+CHAR(13)+'STORENO,門市,6,字串'+CHAR(13)+'POSNO,收銀單號,13,字串'+CHAR(13)+'CONO,統一編號,10,字串',
'',
'TAXNO;發票號碼;TAXNO;TAXNO'+CHAR(13)+'DATE1;發票日期;DATE1;DATE1'+CHAR(13)+'STORENO;門市;STORENO;STORENO',
'TAXNO','PKG',1)
GO
/* 檢查: 收銀員 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ADMMF','V01','V','使用者檢查','檢查:使用者代號',
'SELECT MF001,MF002 FROM $$ADMMF'+CHAR(13)+'/*WHERE*/ ',
'WHERE MF001=:MF001',
'MF001,使用者代號'+CHAR(13)+'MF002,使用者名稱',
'',
'',
'MF002','PKG',1)
GO
