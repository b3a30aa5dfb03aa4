/* 使用者群組 */
CREATE TABLE [dbo].[ADMME] (
	[ME001] [varchar](10) NOT NULL,
	[ME002] [varchar](40) NULL,
	[ME003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMME] PRIMARY KEY CLUSTERED ([ME001]) ON [PRIMARY]
) ON [PRIMARY]
GO
