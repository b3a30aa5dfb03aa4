/* 公司別 */
CREATE TABLE [dbo].[DSCMB] (
	[MB001] [varchar](10) NOT NULL,
	[MB002] [varchar](20) NULL,
	[MB003] [varchar](50) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DSCMB] PRIMARY KEY CLUSTERED ([MB001]) ON [PRIMARY]
) ON [PRIMARY]
GO
