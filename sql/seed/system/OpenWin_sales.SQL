/* 開窗與預存檢查: 客戶基本資料、銷貨單 */
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPMA','V02','V','客戶資料','檢查:客戶代號,回傳銷貨單的客戶預設值(48欄)',
'SELECT * FROM $$COPMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA001=:MA001',
'MA001,客戶代號',
'',
'',
'MA002,MA003,MA015,MA016,MA014,MA037,MA038,MA010,MA025,MA026,MA027,MA064,MA004,MA007,MA008,MA005,MA009,MA017,MA018,MA019,MA031,MA083,MA048,MA033,MA032,MA034,MA035,MA006,MA039,MA041,MA042,MA043,MA044,MA045,MA085,MA086,MA087,MA068,MA089,MA093,MA065,MA084,MA036,MA097,MA066,MA044,MA045,MA043','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPMA','V03','V','總公司資料','檢查:總店號,回傳全名、收款業務員、統一編號、發票地址',
'SELECT * FROM $$COPMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA001=:MA001',
'MA001,客戶代號',
'',
'',
'MA002,MA003,MA015,MA016,MA014,MA037,MA038,MA004,MA005,MA006,MA085,MA009,MA010,MA025,MA026','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPMA','V07','V','最大客戶代號','查詢:編碼原則的起迄、長度、樣式,回傳最大客戶代號',
'SELECT MAX(MA001) AS MAXNO FROM $$COPMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA001 BETWEEN :A AND :B AND LEN(MA001)=CONVERT(INT,:C) AND MA001 LIKE :D',
'MAXNO,客戶代號',
'',
'',
'MAXNO','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPMA','V11','V','統一編號重覆','檢查:客戶代號,統一編號,回傳其他客戶的代號、簡稱',
'SELECT MA001,MA002 FROM $$COPMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA001<>:MA001 AND MA010=:MA010',
'MA001,客戶代號'+CHAR(13)+'MA002,客戶簡稱',
'',
'',
'MA001,MA002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMK','V01','V','業務人員檢查','檢查:人員代號,職務分類(三個),回傳姓名',
'SELECT MK001,MV002 FROM $$CMSMK AS CMSMK INNER JOIN $$CMSMV AS CMSMV ON MV001=MK001'+CHAR(13)+'/*WHERE*/ ',
'WHERE MK001=:MK001 AND (MK002=:A OR MK002=:B OR MK002=:C)',
'MK001,人員代號'+CHAR(13)+'MV002,姓名',
'',
'',
'MV002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMR','V01','V','分類方式檢查','檢查:分類種類,分類代號,回傳名稱',
'SELECT MR002,MR003 FROM $$CMSMR'+CHAR(13)+'/*WHERE*/ ',
'WHERE MR001=:MR001 AND MR002=:MR002',
'MR002,分類代號'+CHAR(13)+'MR003,名稱',
'',
'',
'MR003','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSNA','V01','V','付款條件檢查','檢查:種類,付款條件代號,回傳名稱與條件參數',
'SELECT * FROM $$CMSNA'+CHAR(13)+'/*WHERE*/ ',
'WHERE NA001=:NA001 AND NA002=:NA002',
'NA002,付款條件代號'+CHAR(13)+'NA003,名稱',
'',
'',
'NA003,NA004,NA005,NA006,NA007,NA008,NA009,NA010,NA011,NA012,NA013,NA014,NA015,NA016,NA017,NA018','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMO','V02','V','銀行檢查','檢查:銀行代號,回傳名稱',
'SELECT MO001,MO002 FROM $$CMSMO'+CHAR(13)+'/*WHERE*/ ',
'WHERE MO001=:MO001',
'MO001,銀行代號'+CHAR(13)+'MO002,名稱',
'',
'',
'MO002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ACTMA','V01','V','會計科目檢查','檢查:科目編號,回傳科目名稱、部門管理',
'SELECT MA001,MA003,MA009 FROM $$ACTMA'+CHAR(13)+'/*WHERE*/ ',
'WHERE MA001=:MA001',
'MA001,科目編號'+CHAR(13)+'MA003,科目名稱',
'',
'',
'MA003,MA009','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMB','V01','V','廠別檢查','檢查:廠別代號,回傳廠別名稱',
'SELECT MB001,MB002 FROM $$CMSMB'+CHAR(13)+'/*WHERE*/ ',
'WHERE MB001=:MB001',
'MB001,廠別代號'+CHAR(13)+'MB002,廠別名稱',
'',
'',
'MB002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMB','V02','V','預設廠別','查詢:單據日期,回傳第一個廠別的代號、名稱',
'SELECT MB001,MB002 FROM $$CMSMB'+CHAR(13)+'/*WHERE*/ ',
'WHERE 1=1 OR MB001=:DATE ORDER BY MB001',
'MB001,廠別代號'+CHAR(13)+'MB002,廠別名稱',
'',
'',
'MB001,MB002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMV','V04','V','員工檢查(姓名第五欄)','檢查:員工代號,回傳代號四次與姓名',
'SELECT MV001,MV002 FROM $$CMSMV'+CHAR(13)+'/*WHERE*/ ',
'WHERE MV001=:MV001',
'MV001,員工代號'+CHAR(13)+'MV002,姓名',
'',
'',
'MV001,MV001,MV001,MV001,MV002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMQ','V21','V','銷貨單別檢查','檢查:單別,單據性質(二),使用者,回傳單別設定(20欄)',
'SELECT * FROM $$CMSMQ'+CHAR(13)+'/*WHERE*/ ',
'WHERE MQ001=:MQ001 AND (MQ003=:A OR MQ003=:B) AND LEN(:USR)>=0',
'MQ001,單別'+CHAR(13)+'MQ002,單據名稱',
'',
'',
'MQ002,MQ003,MQ004,MQ005,MQ006,MQ008,MQ010,MQ011,MQ012,MQ013,MQ014,MQ015,MQ017,MQ018,MQ019,MQ020,MQ021,MQ024,MQ023,MQ007','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMQ','V60','V','單別金額上限','檢查:單別,回傳金額上限',
'SELECT MQ001,MQ037 FROM $$CMSMQ'+CHAR(13)+'/*WHERE*/ ',
'WHERE MQ001=:MQ001 AND MQ037>0',
'MQ001,單別'+CHAR(13)+'MQ037,金額上限',
'',
'',
'MQ037','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPTG','V02','V','銷貨單後續單據','檢查:單別,單號,回傳引用的結帳單單別、單號、序號',
'SELECT TB001,TB002,TB003 FROM $$ACRTB'+CHAR(13)+'/*WHERE*/ ',
'WHERE TB005=:TG001 AND TB006=:TG002',
'TB001,結帳單別'+CHAR(13)+'TB002,結帳單號',
'',
'',
'TB001,TB002,TB003','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPTG','V03','V','銷貨單鍵值','檢查:單別,單號',
'SELECT TG001,TG002 FROM $$COPTG'+CHAR(13)+'/*WHERE*/ ',
'WHERE TG001=:TG001 AND TG002=:TG002',
'TG001,單別'+CHAR(13)+'TG002,單號',
'',
'',
'TG001,TG002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPTG','V04','V','發票號碼重覆','檢查:發票號碼,單別,單號,回傳使用此號碼的其他銷貨單',
'SELECT TG001,TG002 FROM $$COPTG'+CHAR(13)+'/*WHERE*/ ',
'WHERE TG014=:TG014 AND (TG001<>:TG001 OR TG002<>:TG002)',
'TG001,單別'+CHAR(13)+'TG002,單號',
'',
'',
'TG001,TG002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMB','V05','V','發票字軌範圍','檢查:發票年月,發票聯數,(保留),發票號碼,回傳字軌的公司、起號',
'SELECT MB001,MB006 FROM $$TAXMB'+CHAR(13)+'/*WHERE*/ ',
'WHERE :YM BETWEEN MB002 AND MB003 AND MB004=:KIND AND LEN(:C)>=0 AND :NO BETWEEN MB006 AND MB007',
'MB001,公司'+CHAR(13)+'MB006,起號',
'',
'',
'MB001,MB006','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('TAXMB','V06','V','字軌控管','查詢:(任意值),回傳字軌筆數兩次',
'SELECT COUNT(*) AS CNT FROM $$TAXMB'+CHAR(13)+'/*WHERE*/ ',
'WHERE LEN(:F)>=0',
'CNT,筆數',
'',
'',
'CNT,CNT','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ACRTA','V04','V','發票號碼已結帳','檢查:發票號碼,回傳發票號碼、結帳單單別、單號',
'SELECT TA015,TA001,TA002 FROM $$ACRTA'+CHAR(13)+'/*WHERE*/ ',
'WHERE TA015=:TA015',
'TA001,單別'+CHAR(13)+'TA002,單號',
'',
'',
'TA015,TA001,TA002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ACRTA','V07','V','預收待抵','檢查:客戶(二),廠別,幣別,訂單單別,訂單單號,課稅別,回傳預收待抵單別、單號、未沖金額、未沖稅額',
'SELECT TA001,TA002,TA041-TA031 AS OPENAMT,TA042-TA032 AS OPENTAX FROM $$ACRTA'+CHAR(13)+'/*WHERE*/ ',
'WHERE (TA004=:A OR TA004=:B) AND TA010=:C AND TA009=:D AND TA043=:E AND TA044=:F AND LEN(:G)>=0 AND TA025=''Y''',
'TA001,單別'+CHAR(13)+'TA002,單號',
'',
'',
'TA001,TA002,OPENAMT,OPENTAX','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ADMMQ','V02','V','簽核單別','檢查:交易代號,單別',
'SELECT MQ001,MQ002 FROM $$ADMMQ'+CHAR(13)+'/*WHERE*/ ',
'WHERE MQ001=:MQ001 AND MQ002=:MQ002',
'MQ001,交易'+CHAR(13)+'MQ002,單別',
'',
'',
'MQ002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPMH','V01','V','客戶信用查核','檢查:客戶代號(公司參數),回傳銷貨信用查核方式',
'SELECT MH001,MH002 FROM $$COPMH'+CHAR(13)+'/*WHERE*/ ',
'WHERE LEN(:MA001)>=0',
'MH001,客戶代號'+CHAR(13)+'MH002,查核方式',
'',
'',
'MH002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMC','V03','V','庫別檢查','檢查:庫別,廠別,回傳庫別名稱',
'SELECT MC001,MC002 FROM $$CMSMC'+CHAR(13)+'/*WHERE*/ ',
'WHERE MC001=:MC001 AND MC003=:MC003',
'MC001,庫別'+CHAR(13)+'MC002,庫別名稱',
'',
'',
'MC002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMH','W01','W','編碼原則','開窗:編碼原則',
'SELECT MH001,MH002,MH003 FROM $$CMSMH'+CHAR(13)+'/*WHERE*/ WHERE MH001=:MH001',
'',
'MH002,編碼原則,10,字串'+CHAR(13)+'MH003,說明,30,字串',
'MH002;編碼原則;MH002;MH002',
'',
'MH003,MH002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('COPMD','W01','W','客戶地址代號','開窗:客戶地址代號',
'SELECT MD002,MD003,MD004,MD006,MD008 FROM $$COPMD'+CHAR(13)+'/*WHERE*/ WHERE MD001=:MD001',
'',
'MD002,地址代號,6,字串'+CHAR(13)+'MD003,地址一,30,字串'+CHAR(13)+'MD006,全名,20,字串',
'MD002;地址代號;MD002;MD002',
'',
'MD003,MD004,MD002,MD006,MD008','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMK','W01','W','業務人員','開窗:業務人員',
'SELECT MK001,MV002 FROM $$CMSMK AS CMSMK INNER JOIN $$CMSMV AS CMSMV ON MV001=MK001'+CHAR(13)+'/*WHERE*/ WHERE MK002=''3''',
'',
'MK001,人員代號,10,字串'+CHAR(13)+'MV002,姓名,10,字串',
'MK001;人員代號;MK001;MK001',
'',
'MK001,MV002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMR','W01','W','分類方式','開窗:分類方式',
'SELECT MR002,MR003 FROM $$CMSMR'+CHAR(13)+'/*WHERE*/ WHERE MR001=:MR001',
'',
'MR002,分類代號,6,字串'+CHAR(13)+'MR003,名稱,20,字串',
'MR002;分類代號;MR002;MR002',
'',
'MR002,MR003','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSNA','W01','W','付款條件','開窗:付款條件',
'SELECT NA002,NA003 FROM $$CMSNA'+CHAR(13)+'/*WHERE*/ WHERE NA001=:NA001',
'',
'NA002,付款條件代號,6,字串'+CHAR(13)+'NA003,名稱,20,字串',
'NA002;付款條件代號;NA002;NA002',
'',
'NA002,NA003','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMO','W01','W','銀行','開窗:銀行',
'SELECT MO001,MO002 FROM $$CMSMO'+CHAR(13)+'/*WHERE*/ WHERE 1=1',
'',
'MO001,銀行代號,10,字串'+CHAR(13)+'MO002,名稱,20,字串',
'MO001;銀行代號;MO001;MO001',
'',
'MO001,MO002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('ACTMA','W01','W','會計科目','開窗:會計科目',
'SELECT MA001,MA003 FROM $$ACTMA'+CHAR(13)+'/*WHERE*/ WHERE 1=1',
'',
'MA001,科目編號,20,字串'+CHAR(13)+'MA003,科目名稱,20,字串',
'MA001;科目編號;MA001;MA001',
'',
'MA001,MA003','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMB','W01','W','廠別','開窗:廠別',
'SELECT MB001,MB002 FROM $$CMSMB'+CHAR(13)+'/*WHERE*/ WHERE 1=1',
'',
'MB001,廠別代號,6,字串'+CHAR(13)+'MB002,廠別名稱,20,字串',
'MB001;廠別代號;MB001;MB001',
'',
'MB001,MB002','PKG',1)
GO
INSERT INTO OpenWin (MainTable,ITEM,TYPE,Title,PS,SQLSelect,SQLWhere,Display,MAP,SQLOrder,SQLReturn,CreateUserID,FLAG)
VALUES ('CMSMF','W01','W','幣別','開窗:幣別',
'SELECT MF001,MF002 FROM $$CMSMF'+CHAR(13)+'/*WHERE*/ WHERE 1=1',
'',
'MF001,幣別,4,字串'+CHAR(13)+'MF002,幣別名稱,20,字串',
'MF001;幣別;MF001;MF001',
'',
'MF001,MF002','PKG',1)
GO
