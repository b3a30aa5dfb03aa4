/* 商品紅利點數 */
CREATE TABLE [dbo].[POSMT] (
	[MT001] [varchar](10) NOT NULL,
	[MT002] [varchar](40) NOT NULL,
	[MT003] [int] NULL DEFAULT (0),
	[MT004] [int] NULL DEFAULT (0),
	[MT005] [int] NULL DEFAULT (0),
	[MT006] [int] NULL DEFAULT (0),
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMT] PRIMARY KEY CLUSTERED ([MT001], [MT002]) ON [PRIMARY]
) ON [PRIMARY]
GO
