/* 銷項憑證產生作業: 重新產生前的人工維護欄位 */
CREATE TABLE [dbo].[TAXPB02KEPT] (
	[SEQ] [int] IDENTITY(1,1) NOT NULL,
	[JOB] [varchar](10) NOT NULL,
	[MC001] [varchar](10) NOT NULL,
	[MC002] [varchar](6) NOT NULL,
	[MC020] [varchar](4) NOT NULL,
	[MC021] [varchar](30) NOT NULL,
	[MC024] [varchar](40) NULL,
	[MC025] [float] NULL,
	[MC026] [varchar](1) NULL,
	[MC027] [varchar](1) NULL,
	[MC028] [varchar](40) NULL,
	[MC029] [varchar](2) NULL,
	[MC030] [varchar](20) NULL,
	[MC031] [varchar](8) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_TAXPB02KEPT] PRIMARY KEY CLUSTERED ([SEQ]) ON [PRIMARY]
) ON [PRIMARY]
GO
CREATE INDEX [IX_TAXPB02KEPT_MC020] ON [dbo].[TAXPB02KEPT] ([JOB], [MC020], [MC021], [SEQ])
GO
